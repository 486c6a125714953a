// The manual pages against the usage the program prints: each page must give every form
// of the command, every option and every exit status, so that a new option or status
// cannot reach the program without its pages. The pages are read from the sources, as
// plain text the way man shows them (the few macros they use, fonts dropped).
#include "CommandLine.h"
#include "Report.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// A macro's arguments: words, or "quoted strings" with their spaces.
QStringList MacroArguments(const QString& rest)
{
    QStringList out;
    static const QRegularExpression word(QStringLiteral(R"re("([^"]*)"|(\S+))re"));
    for (auto it = word.globalMatch(rest); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += m.hasCaptured(1) ? m.captured(1) : m.captured(2);
    }
    return out;
}

// The page as a reader sees it, white space made single spaces. A section starts with
// "§ HEADING", a tagged paragraph's tag (an exit status, an option) with "• ".
QString PageText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return {};
    }
    QStringList out;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.startsWith(u".\\\"") || line.startsWith(u".TH") || line.startsWith(u".ad")) {
            continue;
        }
        if (!line.startsWith(u'.')) {
            out += line;
            continue;
        }
        const QString macro = line.section(u' ', 0, 0);
        const QStringList args = MacroArguments(line.section(u' ', 1));
        if (macro == u".SH") {
            out += QStringLiteral("§ ") + args.join(u' ');
        } else if (macro == u".TP") {
            out += QStringLiteral("•");
        } else if (macro == u".B" || macro == u".I") {
            out += args.join(u' ');
        } else if (macro.size() == 3) { // .BR, .RI and the like: fonts in turn, no spaces
            out += args.join(QString());
        }
    }
    QString text = out.join(u' ');
    text.replace(QStringLiteral("\\-"), QStringLiteral("-"));
    text.remove(QRegularExpression(QStringLiteral(R"(\\f[BIRP])")));
    text.replace(QStringLiteral("\\(lq"), QStringLiteral("“"));
    text.replace(QStringLiteral("\\(rq"), QStringLiteral("”"));
    return text.simplified();
}

QString Section(const QString& text, const QString& heading)
{
    const qsizetype start = text.indexOf(QStringLiteral("§ ") + heading);
    if (start < 0) {
        return {};
    }
    const qsizetype end = text.indexOf(QStringLiteral("§ "), start + 2);
    return text.mid(start, end < 0 ? -1 : end - start);
}

TEST(ManualPages, GiveEveryFormOptionAndExitStatusOfTheUsage)
{
    const QString usage = UsageText();
    // The forms: the usage's lines that start with the command.
    QStringList forms;
    for (QString line : usage.split(u'\n')) {
        line.remove(QStringLiteral("使い方:"));
        if (line.trimmed().startsWith(QStringLiteral("Quorvel "))) {
            forms += line.simplified();
        }
    }
    ASSERT_EQ(forms.size(), 4) << usage.toStdString();
    // The options: words of one or two dashes and a name ("--" alone too).
    QStringList options;
    static const QRegularExpression option(QStringLiteral(R"((?:^|[\s\[|（、])(--?[a-z]*))"));
    for (auto it = option.globalMatch(usage); it.hasNext();) {
        const QString o = it.next().captured(1);
        if (o.size() > 1 && !options.contains(o)) {
            options += o;
        }
    }
    for (const char* known :
         {"--report", "--align", "--format", "-h", "--help", "--version", "--", "-platform",
          "-style"}) {
        ASSERT_TRUE(options.contains(QString::fromUtf8(known))) << known;
    }
    // The statuses the usage names with their words (0 一致、...).
    QList<std::pair<QString, QString>> statuses;
    static const QRegularExpression status(QStringLiteral(R"((\d+) ([^、\s]+))"));
    const QString codes = usage.section(QStringLiteral("終了コード:"), 1).section(u'\n', 0, 0);
    for (auto it = status.globalMatch(codes); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        statuses.emplaceBack(m.captured(1), m.captured(2));
    }
    ASSERT_EQ(statuses.size(), 4) << codes.toStdString();
    EXPECT_EQ(statuses[0].first.toInt(), kReportSame);
    EXPECT_EQ(statuses[1].first.toInt(), kReportDifferent);
    EXPECT_EQ(statuses[2].first.toInt(), kReportTrouble);
    EXPECT_EQ(statuses[3].first.toInt(), kReportInterrupted);

    struct TPage
    {
        const char* File;
        const char* ExitHeading;
        bool Japanese;
    };
    const TPage pages[] = {{"/man/Quorvel.1.in", "EXIT STATUS", false},
                           {"/man/Quorvel.ja.1.in", "終了ステータス", true}};
    for (const TPage& p : pages) {
        SCOPED_TRACE(p.File);
        const QString text = PageText(QStringLiteral(QUORVEL_APP_DIR) + QString::fromUtf8(p.File));
        for (QString form : forms) {
            if (!p.Japanese) {
                form.replace(QStringLiteral("左のファイル"), QStringLiteral("left-file"));
                form.replace(QStringLiteral("右のファイル"), QStringLiteral("right-file"));
            }
            EXPECT_TRUE(text.contains(form)) << form.toStdString();
        }
        for (const QString& o : options) {
            const QRegularExpression word(
                QStringLiteral(R"((?:^|[\s\[|（(,])%1(?=$|[\s,.;:）)|\]=]))")
                    .arg(QRegularExpression::escape(o)));
            EXPECT_TRUE(text.contains(word)) << o.toStdString();
        }
        const QString exits = Section(text, QString::fromUtf8(p.ExitHeading));
        for (const auto& [code, word] : statuses) {
            // Each status a tagged paragraph of its own; the Japanese in the usage's words.
            const QString item =
                QStringLiteral("• ") + code + u' ' + (p.Japanese ? word : QString());
            EXPECT_TRUE(exits.contains(item)) << item.toStdString() << "\n" << exits.toStdString();
        }
    }
}

} // namespace
