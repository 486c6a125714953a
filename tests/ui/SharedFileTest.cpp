// A file the window shows is open to other programs: another run of this program compares
// it (its report opens files as a load does), whichever panes show it and however often
// they were loaded. Only while a load still reads the file does the window keep it to
// itself, and that same run is then refused.
#include "Application.h"
#include "FormsFixture.h"
#include "NamedCase.h"
#include "QtTestMain.h"
#include "TestFiles.h"

#include <QProcess>
#include <utility>
#include <vector>

namespace {

struct TReport
{
    int Exit = -1;
    QString Err;
};

// The program's report on two files, run as a process of its own (the real start-up).
TReport RunReport(const QString& left, const QString& right)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.start(QString::fromUtf8(STARTUP_CHILD), {QStringLiteral("--report"), left, right});
    TReport report;
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished(5000);
        ADD_FAILURE() << "the report did not end";
        return report;
    }
    report.Exit = child.exitCode();
    report.Err = QString::fromUtf8(child.readAllStandardError()).remove(u'\r');
    return report;
}

// Files loaded into the sides in this order (file 0 or 1 into side 1 or 2); then another
// process compares file 0 with the file the right pane shows.
struct TShown : TNamedCase
{
    std::vector<std::pair<int, int>> Loads; // {side, file}
    int Right;                              // the file the right pane ends with
};

class ShownFiles : public FormsFixture, public testing::WithParamInterface<TShown>
{
};

TEST_P(ShownFiles, AnotherRunComparesThem)
{
    const QString files[] = {MakeFile(QStringLiteral("a.bin"), PatternBytes(3000, 1)),
                             MakeFile(QStringLiteral("b.bin"), PatternBytes(3000, 2))};
    for (const auto& [side, file] : GetParam().Loads) {
        Application->Guard([&] { Form1->FileOpen(files[file], side); });
    }
    ASSERT_TRUE(RecordedErrors().isEmpty()) << RecordedErrors().join(u'\n').toStdString();

    const TReport report = RunReport(files[0], files[GetParam().Right]);
    EXPECT_EQ(report.Exit, GetParam().Right == 0 ? 0 : 1);
    EXPECT_EQ(report.Err.toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(Files, ShownFiles,
                         testing::Values(TShown{{"TwoFiles"}, {{1, 0}, {2, 1}}, 1},
                                         TShown{{"OneFileOnBothSides"}, {{1, 0}, {2, 0}}, 0},
                                         TShown{{"ASideReloadedWhileTheOtherShowsItsFile"},
                                                {{1, 0}, {2, 0}, {1, 0}},
                                                0}),
                         TParamName());

using SharedFile = FormsFixture;

TEST_F(SharedFile, HeldWhileItLoadsAndOpenOnceLoaded)
{
    const QString path = MakeFile(QStringLiteral("loading.bin"), PatternBytes(3000, 1));
    TReport during;
    Application->SetOnPump([&] {
        if (Form2->Showing() && during.Exit == -1) {
            during = RunReport(path, path);
        }
    });
    Application->Guard([&] { Form1->FileOpen(path, 1); });
    Application->SetOnPump(nullptr);

    EXPECT_EQ(during.Exit, 2) << "the report ran while the load read the file";
    EXPECT_EQ(during.Err.toStdString(),
              (QStringLiteral("Quorvel: ファイル ") + path + QStringLiteral(" は開けません\n"))
                  .toStdString());
    const TReport after = RunReport(path, path);
    EXPECT_EQ(after.Exit, 0) << after.Err.toStdString();
}

} // namespace
