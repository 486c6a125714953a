/*
 * Checks TApplication's error text, its guard around callbacks and its timed event pump. What
 * Guard shows is read back from the shared RecordedErrors list as title|text, with the full-stop
 * rule of ErrorText already applied.
 */
#include "Application.h"
#include "Exception.h"
#include "QtTestMain.h"

#include <QTimer>
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

namespace {

TEST(Application, ErrorTextAppendsAFullStopAfterCharactersThatSortAfterIt)
{
    struct TRow
    {
        const char16_t* Message;
        const char16_t* Shown;
    };
    // The last character is compared with the full stop, 0x2E: space (0x20), the bracket (0x29)
    // and the dash (0x2D) sort before it and add nothing, while digits, letters and the Japanese
    // full stop (0x3002) sort after it.
    const TRow rows[] = {
        {u"ファイル a は開けません", u"ファイル a は開けません."},
        {u"終わり。", u"終わり。."},
        {u"abc", u"abc."},
        {u"123", u"123."},
        {u"already.", u"already."},
        {u"space ", u"space "},
        {u"paren)", u"paren)"},
        {u"dash-", u"dash-"},
        {u"", u""},
    };
    for (const TRow& row : rows) {
        EXPECT_EQ(TApplication::ErrorText(QString::fromUtf16(row.Message)),
                  QString::fromUtf16(row.Shown));
    }
}

TEST(Application, GuardShowsEscapingErrorsWithTheTitleAndSilencesAbort)
{
    RecordedErrors().clear();
    Application->Guard([] { throw EFOpenError(QStringLiteral("ファイル x は開けません")); });
    Application->Guard([] { throw EAbort(QStringLiteral("silent")); });
    Application->Guard([] { throw std::bad_alloc(); });
    Application->Guard([] { throw std::runtime_error("plain"); });
    Application->Guard([] {});
    EXPECT_EQ(RecordedErrors(), QStringList({QStringLiteral("ラビッカ|ファイル x は開けません."),
                                             QStringLiteral("ラビッカ|メモリが不足しています."),
                                             QStringLiteral("ラビッカ|plain.")}));
}

TEST(Application, TimeSlicedPumpRunsEventsOnlyWhenTheSliceIsUp)
{
    int fired = 0;
    Application->SetPumpInterval(std::chrono::milliseconds(60000));
    // The timer is due at once, so only the pump interval can hold it back during the loop.
    QTimer::singleShot(0, [&] { ++fired; });
    for (int i = 0; i < 10000; ++i) {
        Application->ProcessMessages();
    }
    EXPECT_EQ(fired, 0) << "a minute has not passed";
    // With a zero interval the next call runs events. The shared Application keeps this value
    // after the test.
    Application->SetPumpInterval(std::chrono::milliseconds(0));
    Application->ProcessMessages();
    EXPECT_EQ(fired, 1);
}

} // namespace
