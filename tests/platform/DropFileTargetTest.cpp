/*
 * Checks how TDropFileTarget accepts or refuses dragged files and when it runs its handler. The
 * tests build a TDropWindow, send it synthetic drag events through Qt and read the counters its
 * OnDrop fills in. A drop has two stages: the source is answered inside the drop event, and the
 * handler runs later from the event queue. Drag covers both stages, while DropOnly stops after the
 * first so that a test can change the window in between.
 */
#include "DropFileTarget.h"
#include "QtTestMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

namespace {

// A window with one registered area, and a plain child inside it (as a pane in a panel).
struct TDropWindow
{
    // Window owns Area and Child as Qt children. Target is declared after it and so is destroyed
    // first, while the registered widgets still exist.
    std::unique_ptr<QWidget> Window = std::make_unique<QWidget>();
    QWidget* Area = new QWidget(Window.get());
    QWidget* Child = new QWidget(Area);
    TDropFileTarget Target;
    int Drops = 0;
    QPoint Point;
    Qt::KeyboardModifiers Modifiers;

    TDropWindow()
    {
        Window->resize(300, 200);
        Area->setGeometry(10, 10, 200, 150);
        Child->setGeometry(20, 30, 100, 100);
        Window->show();
        Target.Register(Area);
        // The handler captures this, so a TDropWindow has to stay where it was built while Target
        // can still call it.
        Target.OnDrop = [this](const QPoint& point, Qt::KeyboardModifiers modifiers) {
            ++Drops;
            Point = point;
            Modifiers = modifiers;
        };
    }
};

struct TDragOutcome
{
    bool Entered;
    bool Moved;
    bool Dropped;
    Qt::DropAction Action; // what the drop reported to the source
    int DropsWhenAnswered; // the handler's runs when the drop event returned
};

// One drag over `to` (in window) at `at`: enter, move, drop, as the window system
// delivers them; then the events the drop posted. `beforeDrop` runs between the move and
// the drop.
TDragOutcome Drag(const TDropWindow& window, QWidget* to, const QMimeData& data,
                  Qt::DropActions actions, Qt::KeyboardModifiers modifiers = {},
                  QPoint at = QPoint(5, 5), const std::function<void()>& beforeDrop = {})
{
    // sendEvent delivers synchronously, so each answer can be read as soon as the call returns.
    // The events only point at data, which must outlive them.
    TDragOutcome outcome{};
    QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, modifiers);
    QCoreApplication::sendEvent(to, &enter);
    outcome.Entered = enter.isAccepted();
    QDragMoveEvent move(at, actions, &data, Qt::LeftButton, modifiers);
    QCoreApplication::sendEvent(to, &move);
    outcome.Moved = move.isAccepted();
    // Lets a test change the window after the drag was accepted, to show that the drop decides
    // again for itself.
    if (beforeDrop) {
        beforeDrop();
    }
    QDropEvent drop(at, actions, &data, {}, modifiers);
    QCoreApplication::sendEvent(to, &drop);
    outcome.Dropped = drop.isAccepted();
    outcome.Action = drop.dropAction();
    // Counted before the posted events run: 0 here and 1 in window.Drops afterwards proves that
    // the handler was deferred.
    outcome.DropsWhenAnswered = window.Drops;
    QCoreApplication::sendPostedEvents();
    return outcome;
}

// A copy drag that enters `to` and drops there, and nothing after: whether the drop was
// taken.
bool DropOnly(QWidget* to, const QMimeData& data)
{
    // The enter event has to come first, because Qt passes a drop on to the widget that accepted
    // the enter.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(to, &enter);
    QDropEvent drop(QPoint(5, 5), Qt::CopyAction, &data, {}, {});
    QCoreApplication::sendEvent(to, &drop);
    return drop.isAccepted();
}

// Builds the data a file manager would offer, one file URL for each path in the given order. The
// caller owns the result; the tests hold it in a unique_ptr.
QMimeData* Files(const QStringList& paths)
{
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& path : paths) {
        urls.append(QUrl::fromLocalFile(path));
    }
    data->setUrls(urls);
    return data;
}

TEST(DropFileTarget, TakesADropOfFilesAsACopyInTheSourcesOrder)
{
    TDropWindow window;
    // The paths are deliberately not in alphabetical order, so a target that sorted them would
    // fail. The space, the ampersand and the Japanese letters must come through unchanged.
    const QStringList paths = {QStringLiteral("/tmp/b 1.bin"), QStringLiteral("/tmp/a.bin"),
                               QStringLiteral("/tmp/ファイル&.bin")};
    std::unique_ptr<QMimeData> data(Files(paths));
    const TDragOutcome outcome =
        Drag(window, window.Area, *data, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction,
             Qt::ShiftModifier | Qt::ControlModifier, QPoint(40, 50));

    EXPECT_TRUE(outcome.Entered);
    EXPECT_TRUE(outcome.Moved);
    EXPECT_TRUE(outcome.Dropped);
    EXPECT_EQ(outcome.Action, Qt::CopyAction) << "never move or link, whatever keys are held";
    EXPECT_EQ(outcome.DropsWhenAnswered, 0) << "the source is answered before the handler runs";
    EXPECT_EQ(window.Drops, 1);
    // Files() gives paths with the platform's separators, so the expected list is converted the
    // same way.
    QStringList expected;
    for (const QString& path : paths) {
        expected.append(QDir::toNativeSeparators(path));
    }
    EXPECT_EQ(window.Target.Files(), expected);
    EXPECT_EQ(window.Point, QPoint(40, 50));
    EXPECT_EQ(window.Modifiers, Qt::ShiftModifier | Qt::ControlModifier);
}

TEST(DropFileTarget, RefusesWhatIsNotACopyOfLocalFiles)
{
    struct TRow
    {
        const char* What;
        // A factory and not an object, so that each row gets fresh data which the loop below then
        // owns.
        std::function<QMimeData*()> Data;
        Qt::DropActions Actions;
    };
    auto text = [] {
        auto* data = new QMimeData;
        data->setText(QStringLiteral("/tmp/a.bin"));
        return data;
    };
    // Returns a factory that keeps its own copy of the list, since it is called only later, in the
    // loop.
    auto urls = [](const QList<QUrl>& list) {
        return [list] {
            auto* data = new QMimeData;
            data->setUrls(list);
            return data;
        };
    };
    const QUrl local = QUrl::fromLocalFile(QStringLiteral("/tmp/a.bin"));
    const QUrl remote(QStringLiteral("https://example.org/a.bin"));
    // The text row holds a valid path but no URL, and plain text is not taken as a file. In the
    // mixed row one remote URL refuses the whole drag; the local file is not taken alone.
    const TRow rows[] = {
        {"text only", text, Qt::CopyAction},
        {"a move-only source", [] { return Files({QStringLiteral("/tmp/a.bin")}); },
         Qt::MoveAction},
        {"a link-only source", [] { return Files({QStringLiteral("/tmp/a.bin")}); },
         Qt::LinkAction},
        {"a remote URL", urls({remote}), Qt::CopyAction},
        {"a remote URL among local ones", urls({local, remote}), Qt::CopyAction},
        {"an empty URL list", urls({}), Qt::CopyAction},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.What);
        // A new window for each row keeps one row's files and drop count out of the next.
        TDropWindow window;
        std::unique_ptr<QMimeData> data(row.Data());
        const TDragOutcome outcome = Drag(window, window.Area, *data, row.Actions);
        EXPECT_FALSE(outcome.Entered);
        EXPECT_FALSE(outcome.Dropped);
        EXPECT_EQ(window.Drops, 0);
        EXPECT_TRUE(window.Target.Files().isEmpty());
    }
}

TEST(DropFileTarget, TakesOnlyURLsThatNameExactlyOneLocalFile)
{
    // Each URL as the source may send it, and the file it names ("" for a refusal).
    struct TRow
    {
        const char* Url;
        const char16_t* File;
    };
    // Escapes are decoded to bytes and then read as UTF-8, so %E6%AF%94 gives one character. A
    // byte that does not fit becomes 0xDC00 plus its value: %FF gives DCFF and %83 gives DC83,
    // while the ASCII byte %65 stays 0x65. An encoded NUL, a relative or empty path, a query, a
    // fragment, a user or a port leads to a refusal.
    const TRow rows[] = {
        {"file:///x/a.bin", u"/x/a.bin"},
        {"file://localhost/x/a.bin", u"/x/a.bin"},
        {"file://LOCALHOST/x/%E6%AF%94%20b.bin", u"/x/比 b.bin"},
        {"file:///x/a%0Ab.bin", u"/x/a\nb.bin"}, // a legal name; it is shown made visible
#ifndef _WIN32
        // Not UTF-8: the bytes are kept, as NativeName keeps them.
        {"file:///x/bad%FF%FEutf8", u"/x/bad\xDCFF\xDCFEutf8"},
        {"file:///x/%83%65%83%58%83%67.txt", u"/x/\xDC83\x65\xDC83\x58\xDC83\x67.txt"},
#endif
        {"file:///x/a.bin%00.txt", u""},
#ifndef _WIN32
        {"file://data/x/a.bin", u""},
#endif
        {"file:rel/path", u""},
        {"file:", u""},
        {"file://", u""},
        {"file:///x/a.bin?y=1", u""},
        {"file:///x/a.bin#top", u""},
        {"file://user@localhost/x/a.bin", u""},
        {"file://localhost:21/x/a.bin", u""},
    };
    for (const TRow& row : rows) {
        const QUrl url(QString::fromLatin1(row.Url));
        const QString file = QString::fromUtf16(row.File);
        SCOPED_TRACE(row.Url);
        // The static function and a real drag are checked against the same row, so the two cannot
        // drift apart: an empty name must mean a refused enter, a refused drop and no files.
        EXPECT_EQ(TDropFileTarget::LocalFileName(url), QDir::toNativeSeparators(file));
        TDropWindow window;
        QMimeData data;
        data.setUrls({url});
        const TDragOutcome outcome = Drag(window, window.Area, data, Qt::CopyAction);
        EXPECT_EQ(outcome.Entered, !file.isEmpty());
        EXPECT_EQ(outcome.Dropped, !file.isEmpty());
        EXPECT_EQ(window.Drops, file.isEmpty() ? 0 : 1);
        EXPECT_EQ(window.Target.Files(),
                  file.isEmpty() ? QStringList() : QStringList(QDir::toNativeSeparators(file)));
    }
}

TEST(DropFileTarget, RefusesWhileTheWindowIsDisabled)
{
    std::unique_ptr<QMimeData> data(Files({QStringLiteral("/tmp/a.bin")}));
    {
        TDropWindow window;
        // Only the top window is disabled; Qt disables its children with it, and that includes the
        // registered area.
        window.Window->setEnabled(false);
        const TDragOutcome outcome = Drag(window, window.Area, *data, Qt::CopyAction);
        EXPECT_FALSE(outcome.Entered);
        EXPECT_FALSE(outcome.Dropped);
        EXPECT_EQ(window.Drops, 0);
    }
    {
        // Disabled between hovering and dropping: the drop is still refused.
        TDropWindow window;
        // The enter is accepted while the window is still enabled, so this refusal can come only
        // from a check made at the drop itself.
        const TDragOutcome outcome = Drag(window, window.Area, *data, Qt::CopyAction, {},
                                          QPoint(5, 5), [&] { window.Window->setEnabled(false); });
        EXPECT_TRUE(outcome.Entered);
        EXPECT_FALSE(outcome.Dropped);
        EXPECT_EQ(window.Drops, 0);
    }
}

TEST(DropFileTarget, ADropOnAChildReachesTheArea)
{
    std::unique_ptr<QMimeData> data(Files({QStringLiteral("/tmp/a.bin")}));
    // A child that accepts drops is offered the drag first. As it ignores the files, the drag has
    // to go on to the area, just as it does with a plain child.
    for (bool childTakesDrops : {false, true}) {
        SCOPED_TRACE(childTakesDrops ? "child accepts drops but ignores files" : "plain child");
        TDropWindow window;
        window.Child->setAcceptDrops(childTakesDrops);
        const TDragOutcome outcome =
            Drag(window, window.Child, *data, Qt::CopyAction, {}, QPoint(3, 4));
        EXPECT_TRUE(outcome.Dropped);
        EXPECT_EQ(window.Drops, 1);
        // The child lies at (20, 30) in the area, so its point (3, 4) becomes (23, 34).
        EXPECT_EQ(window.Point, QPoint(23, 34)) << "in the area's coordinates";
    }
}

TEST(DropFileTarget, TheHandlerWaitsForTheWindowAndNeverRunsForAGoneArea)
{
    std::unique_ptr<QMimeData> data(Files({QStringLiteral("/tmp/a.bin")}));
    {
        // Disabled (an operation began) after the drop was answered: the handler runs
        // once the window takes commands again, not inside the operation.
        TDropWindow window;
        ASSERT_TRUE(DropOnly(window.Area, *data));
        window.Window->setEnabled(false);
        // Runs the event loop long enough for the deferred handler to have its chance; it must
        // hold back while the window is disabled.
        QTest::qWait(100);
        EXPECT_EQ(window.Drops, 0);
        window.Window->setEnabled(true);
        // The held drop is neither lost nor repeated: it runs once the window is enabled, without
        // a new drag.
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.Drops == 1; }, 30000));
    }
    {
        TDropWindow window;
        ASSERT_TRUE(DropOnly(window.Area, *data));
        // The drop has been answered but its handler is still waiting. Unregistering must cancel
        // it, or it would run in the posted events below.
        window.Target.UnregisterAll(); // the window is closing
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(window.Drops, 0);
    }
}

TEST(DropFileTarget, RegistersEachAreaOnceAndUnregistersThemAll)
{
    TDropWindow window;
    auto* second = new QWidget(window.Window.get());
    // A null area is ignored, and Area was already registered by TDropWindow, so only second joins
    // the list.
    window.Target.Register(nullptr);
    window.Target.Register(window.Area);
    window.Target.Register(second);
    EXPECT_EQ(window.Target.Areas(), (std::vector<QWidget*>{window.Area, second}));
    EXPECT_TRUE(second->acceptDrops());

    // The target must notice the deletion by itself, or Areas() and UnregisterAll would work on a
    // dangling pointer.
    delete second; // an area that goes first just leaves the list
    EXPECT_EQ(window.Target.Areas(), std::vector<QWidget*>{window.Area});

    window.Target.UnregisterAll();
    EXPECT_TRUE(window.Target.Areas().empty());
    // Unregistering also turns off the acceptance of drops that registering turned on, so the drag
    // below finds no taker.
    EXPECT_FALSE(window.Area->acceptDrops());
    std::unique_ptr<QMimeData> data(Files({QStringLiteral("/tmp/a.bin")}));
    EXPECT_FALSE(Drag(window, window.Area, *data, Qt::CopyAction).Dropped);
    EXPECT_EQ(window.Drops, 0);
}

TEST(DropFileTarget, AnErrorFromTheDropHandlerGoesToTheErrorBox)
{
    TDropWindow window;
    RecordedErrors().clear();
    window.Target.OnDrop = [](const QPoint&, Qt::KeyboardModifiers) {
        throw std::runtime_error("cannot load");
    };
    std::unique_ptr<QMimeData> data(Files({QStringLiteral("/tmp/a.bin")}));
    // The drop still counts as taken, because the source was answered before the handler threw.
    // The exception comes up while posted events run and must end in the error box instead of
    // escaping through Qt's event delivery.
    EXPECT_TRUE(Drag(window, window.Area, *data, Qt::CopyAction).Dropped);
    EXPECT_EQ(RecordedErrors(), QStringList(QStringLiteral("ラビッカ|cannot load.")));
}

} // namespace
