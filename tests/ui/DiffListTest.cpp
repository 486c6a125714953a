// The list of differences: opened from a pane, its rows and totals, a chosen row moving
// each pane to its own address with the shift kept while scrolling, the three saves and
// the copy, a save that cannot be written or would replace a FIFO or a device, a file
// written over after its load, and the worker stopped by its button, by closing the
// window and by a new load.

#include "Application.h"
#include "ContextMenu.h"
#include "DiffListForm.h"
#include "DiffListModel.h"
#include "DiffListText.h"
#include "DiffNavigator.h"
#include "ListView.h"
#include "QtTestMain.h"
#include "RichEdit.h"
#include "SaveDialog.h"
#include "ShownForms.h"
#include "TestFiles.h"
#include "VisibleName.h"

#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <functional>
#include <random>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#endif

namespace {

constexpr int kDeadlineMs = 30000;

class DiffList : public ShownForms
{
protected:
    void TearDown() override
    {
        TSaveDialog::SetExecutor(nullptr);
        Application->SetPumpInterval(std::chrono::milliseconds(0));
        FormsFixture::TearDown();
    }

    // Loads the pair and opens the list with its key in the right pane.
    TDiffListForm* OpenList(const QByteArray& left, const QByteArray& right)
    {
        Load(1, left);
        Load(2, right);
        QTest::keyClick(Form1->RichEdit2, Qt::Key_L, Qt::ControlModifier);
        return Form1->DiffList();
    }

    // Waits for the worker to end and the window to take its result.
    static bool WaitIdle(TDiffListForm* list)
    {
        QElapsedTimer waited;
        waited.start();
        while (list->Busy()) {
            if (waited.elapsed() > kDeadlineMs) {
                return false;
            }
            QTest::qWait(5);
        }
        return true;
    }

    static QString Field(TDiffListForm* list, int row, TDiffListColumn column)
    {
        return list->Model->index(row, static_cast<int>(column)).data().toString();
    }

    // Saves through the button with the dialog answering `path`.
    static void SaveVia(TDiffListForm* list, TButton* button, const QString& path)
    {
        TSaveDialog::SetExecutor([path](TSaveDialog& dialog) {
            dialog.SetFileName(QDir::toNativeSeparators(path)); // as the dialog gives it
            return true;
        });
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(WaitIdle(list));
    }

    static QByteArray ReadAll(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    }
};

QByteArray Inserted(QByteArray bytes, int at, const QByteArray& what)
{
    bytes.insert(at, what);
    return bytes;
}

TEST_F(DiffList, OneInsertedByteIsOneInsertRowAndTheFilesAreTheSameDataShifted)
{
    const QByteArray left = PatternBytes(16 * 400, 3);
    // A byte unlike both neighbours, so the insertion has one place.
    char extra = 0;
    while (extra == left[999] || extra == left[1000]) {
        ++extra;
    }
    TDiffListForm* list = OpenList(left, Inserted(left, 1000, QByteArray(1, extra)));
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->windowTitle(), QStringLiteral("相違の一覧"));
    ASSERT_TRUE(WaitIdle(list));
    EXPECT_TRUE(RecordedErrors().isEmpty()) << RecordedErrors().join(u'\n').toStdString();

    ASSERT_EQ(list->Model->rowCount(), 1);
    const QStringList row = {
        Field(list, 0, TDiffListColumn::Kind),        Field(list, 0, TDiffListColumn::LeftAddress),
        Field(list, 0, TDiffListColumn::LeftLength),  Field(list, 0, TDiffListColumn::RightAddress),
        Field(list, 0, TDiffListColumn::RightLength), Field(list, 0, TDiffListColumn::LeftBytes),
        Field(list, 0, TDiffListColumn::RightBytes)};
    const QString extraHex = QStringLiteral("%1")
                                 .arg(static_cast<std::uint8_t>(extra), 2, 16, QLatin1Char('0'))
                                 .toUpper();
    EXPECT_EQ(row,
              (QStringList{QStringLiteral("挿入"), QStringLiteral("0003E8"), QStringLiteral("0"),
                           QStringLiteral("0003E8"), QStringLiteral("1"), QString(), extraHex}));
    EXPECT_EQ(list->Totals->Caption(),
              QStringLiteral("相違 1 箇所（置換 0・挿入 1・削除 0）　異なるバイト 1　一致 99.98%　"
                             "同じデータがずれているだけです"));

    // Opening it again shows the same list without making it anew.
    QTest::keyClick(Form1->RichEdit1, Qt::Key_L, Qt::ControlModifier);
    EXPECT_FALSE(list->Busy());
    EXPECT_EQ(list->Model->rowCount(), 1);
}

TEST_F(DiffList, PanesThatHoldTheirBytesInMemoryAreListedToo)
{
    // An empty file and a file of the system that tells no size are copied into their
    // panes rather than read where they lie.
    Load(1, QByteArray());
    Load(2, "abc");
    QTest::keyClick(Form1->RichEdit2, Qt::Key_L, Qt::ControlModifier);
    TDiffListForm* list = Form1->DiffList();
    ASSERT_TRUE(WaitIdle(list));
    ASSERT_EQ(list->Model->rowCount(), 1);
    EXPECT_EQ(list->Model->Hunks()[0], (THunk{THunk::TKind::Insert, 0, 0, 0, 3}));
    EXPECT_EQ(Field(list, 0, TDiffListColumn::RightBytes), QStringLiteral("61 62 63"));
#ifdef Q_OS_LINUX
    QFile version(QStringLiteral("/proc/version"));
    ASSERT_TRUE(version.open(QIODevice::ReadOnly));
    const QByteArray text = version.readAll();
    ASSERT_GT(text.size(), 40);
    Application->Guard([] { Form1->FileOpen(QStringLiteral("/proc/version"), 1); });
    Load(2, Inserted(text, 37, "\x01"));
    ASSERT_EQ(Form1->RichEdit1->Store().File(), nullptr) << "held in memory";
    QTest::mouseClick(list->RefreshButton, Qt::LeftButton);
    ASSERT_TRUE(WaitIdle(list));
    ASSERT_EQ(list->Model->rowCount(), 1);
    // One hunk alone: every byte of the last line, which the pane keeps as text, is there.
    EXPECT_EQ(list->Model->Hunks()[0], (THunk{THunk::TKind::Insert, 37, 0, 37, 1}));
    // A line the user typed is no byte the file held, even when it reads as a dump line.
    Form1->RichEdit1->Store().Replace({0, 0}, {0, 2}, QStringLiteral("00"));
    QTest::mouseClick(list->RefreshButton, Qt::LeftButton);
    ASSERT_TRUE(WaitIdle(list));
    EXPECT_EQ(RecordedErrors(),
              QStringList{QStringLiteral(
                  "ラビッカ|左のペインは編集されているため、相違の一覧を作れません.")});
    EXPECT_EQ(list->Status->Caption(), QStringLiteral("一覧を作れませんでした。"));
    RecordedErrors().clear();
#endif
    EXPECT_TRUE(RecordedErrors().isEmpty()) << RecordedErrors().join(u'\n').toStdString();
}

TEST_F(DiffList, ThePanesContextMenuOpensIt)
{
    Load(1, PatternBytes(64, 1));
    Load(2, PatternBytes(64, 2));
    std::unique_ptr<TContextMenu> menu(Form1->Navigator()->BuildMenu(Form1->RichEdit1));
    for (QAction* a : menu->actions()) {
        if (a->text() == QStringLiteral("相違の一覧(&L)...")) {
            a->trigger();
        }
    }
    ASSERT_NE(Form1->DiffList(), nullptr);
    EXPECT_TRUE(Form1->DiffList()->isVisible());
    EXPECT_TRUE(WaitIdle(Form1->DiffList()));
    EXPECT_GT(Form1->DiffList()->Model->rowCount(), 0);
}

TEST_F(DiffList, AChosenRowMovesEachPaneToItsAddressAndTheShiftHoldsUntilTheNextJump)
{
    // 32 bytes inserted at 0x100, then five bytes changed at left 0xC80 (right 0xCA0).
    const QByteArray left = PatternBytes(16 * 600, 5);
    QByteArray right = Inserted(left, 0x100, PatternBytes(32, 77));
    for (int i = 0; i < 5; ++i) {
        right[0xCA0 + i] = static_cast<char>(right[0xCA0 + i] ^ 0x5A);
    }
    TDiffListForm* list = OpenList(left, right);
    ASSERT_TRUE(WaitIdle(list));
    ASSERT_EQ(list->Model->rowCount(), 2);
    EXPECT_EQ(list->Model->Hunks()[1], (THunk{THunk::TKind::Replace, 0xC80, 5, 0xCA0, 5}));

    TRichEdit* l = Form1->RichEdit1;
    TRichEdit* r = Form1->RichEdit2;
    // The same text at the top of both panes, and the right one `shift` lines lower.
    const auto expectInStep = [&](std::int64_t shift, const char* step) {
        EXPECT_EQ(r->TopRow() - l->TopRow(), shift) << step;
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(l->Store().RowText(l->TopRow() + k), r->Store().RowText(r->TopRow() + k))
                << step << ", row " << k;
        }
    };

    list->List->setFocus();
    list->List->SetCurrentRow(1);
    EXPECT_EQ(l->CaretPos(), (TTextPos{0, 0})) << "making a row current chooses nothing";
    QTest::keyClick(list->List, Qt::Key_Return);
    EXPECT_EQ(l->CaretPos(), (TTextPos{0xC8, 0}));
    EXPECT_EQ(r->CaretPos(), (TTextPos{0xCA, 0}));
    EXPECT_EQ(l->Store().RowText(0xC8).mid(15), r->Store().RowText(0xCA).mid(15))
        << "past the changed cells the lines agree";
    expectInStep(2, "after Enter");

    // Scrolling either pane keeps the other two lines apart.
    QTest::keyClick(l, Qt::Key_PageDown);
    QTest::keyClick(l, Qt::Key_PageDown);
    expectInStep(2, "after paging the left pane");
    r->verticalScrollBar()->setValue(r->verticalScrollBar()->value() - 40);
    expectInStep(2, "after scrolling the right pane up");

    // A click on the first row (the insertion) chooses it: the same line on both sides.
    const QRect first = list->List->visualRect(list->Model->index(0, 1));
    QTest::mouseClick(list->List->viewport(), Qt::LeftButton, {}, first.center());
    EXPECT_EQ(l->CaretPos(), (TTextPos{0x10, 0}));
    EXPECT_EQ(r->CaretPos(), (TTextPos{0x10, 0}));
    EXPECT_EQ(Form1->Navigator()->SyncShift(), 0);

    // Back to the replacement, then F6: the panes line up by line again.
    QTest::keyClick(list->List, Qt::Key_Down);
    EXPECT_EQ(Form1->Navigator()->SyncShift(), 2) << "Down chooses the next row";
    QTest::keyClick(r, Qt::Key_F6);
    EXPECT_EQ(Form1->Navigator()->SyncShift(), 0);
    QTest::keyClick(l, Qt::Key_PageDown);
    EXPECT_EQ(r->TopRow(), l->TopRow());
}

TEST_F(DiffList, SavesAndCopiesTheListAndTheOffsetDifferences)
{
    // 64 bytes; the right one has 0xEE inserted at 10 and the byte at left 40 changed.
    QByteArray left;
    for (int i = 0; i < 64; ++i) {
        left.append(static_cast<char>(i));
    }
    QByteArray right = Inserted(left, 10, QByteArray(1, '\xEE'));
    right[41] = 'Z';
    TDiffListForm* list = OpenList(left, right);
    ASSERT_TRUE(WaitIdle(list));
    ASSERT_EQ(list->Model->rowCount(), 2);

#ifdef _WIN32
    const QByteArray eol = "\r\n";
#else
    const QByteArray eol = "\n";
#endif
    // Hexadecimal values carry 0x, so that a spreadsheet keeps "000028" and a lone byte
    // "28" as they are instead of reading the numbers 28.
    const QByteArray titles = "種類\t左アドレス(hex)\t左の長さ\t右アドレス(hex)\t右の長さ\t"
                              "左の先頭バイト(hex)\t右の先頭バイト(hex)";
    const QByteArray text = titles + eol + "挿入\t0x00000A\t0\t0x00000A\t1\t\t0xEE" + eol +
                            "置換\t0x000028\t1\t0x000029\t1\t0x28\t0x5A" + eol +
                            "合計\t相違 2 箇所（置換 1・挿入 1・削除 0）　異なるバイト 2　一致 "
                            "96.92%　内容の異なる箇所があります" +
                            eol;
    const QString textPath = FDir.filePath(QStringLiteral("list.txt"));
    SaveVia(list, list->SaveTextButton, textPath);
    EXPECT_EQ(ReadAll(textPath).toStdString(), text.toStdString());

    const QString csvPath = FDir.filePath(QStringLiteral("list.csv"));
    SaveVia(list, list->SaveCsvButton, csvPath);
    EXPECT_EQ(ReadAll(csvPath).toStdString(),
              "\xEF\xBB\xBF"
              "種類,左アドレス(hex),左の長さ,右アドレス(hex),右の長さ,左の先頭バイト(hex),"
              "右の先頭バイト(hex)\r\n"
              "挿入,0x00000A,0,0x00000A,1,,0xEE\r\n"
              "置換,0x000028,1,0x000029,1,0x28,0x5A\r\n");

    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(list->CopyButton, Qt::LeftButton);
    ASSERT_TRUE(WaitIdle(list));
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), text.toStdString());

    // By offsets, over the 64 bytes both files have: offsets from 1, bytes in octal.
    const QString offsetsPath = FDir.filePath(QStringLiteral("offsets.txt"));
    SaveVia(list, list->SaveOffsetsButton, offsetsPath);
    const QByteArray offsets = ReadAll(offsetsPath);
    EXPECT_TRUE(offsets.startsWith("11  12 356\n12  13  12\n13  14  13\n"))
        << offsets.left(80).toStdString();
    EXPECT_EQ(offsets.count('\n'), 64 - 10);
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("cmp"));
    if (!tool.isEmpty()) {
        QProcess cmp;
        cmp.start(tool, {QStringLiteral("-l"), FDir.filePath(QStringLiteral("f1.bin")),
                         FDir.filePath(QStringLiteral("f2.bin"))});
        ASSERT_TRUE(cmp.waitForFinished(kDeadlineMs));
        EXPECT_EQ(offsets.toStdString(), cmp.readAllStandardOutput().toStdString())
            << "the same lines as the tool prints";
    }
    EXPECT_TRUE(RecordedErrors().isEmpty()) << RecordedErrors().join(u'\n').toStdString();
    EXPECT_TRUE(list->Status->Caption().endsWith(QStringLiteral(" に保存しました。")));
}

TEST_F(DiffList, AFailedSaveSaysWhyAndLeavesNoFile)
{
    TDiffListForm* list = OpenList(PatternBytes(256, 1), PatternBytes(256, 2));
    ASSERT_TRUE(WaitIdle(list));
    const QString folder = FDir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const struct
    {
        QString Path;
        const char* Why;
    } cases[] = {
        {FDir.filePath(QStringLiteral("missing/list.txt")), "a folder that is not there"},
        {folder, "the name of a folder"},
    };
    for (const auto& c : cases) {
        RecordedErrors().clear();
        SaveVia(list, list->SaveTextButton, c.Path);
        ASSERT_EQ(RecordedErrors().size(), 1) << c.Why;
        const QString box = RecordedErrors().first();
        EXPECT_TRUE(box.contains(QStringLiteral(" に保存できません: "))) << box.toStdString();
        EXPECT_TRUE(box.contains(QDir::toNativeSeparators(c.Path))) << box.toStdString();
        EXPECT_FALSE(box.endsWith(QStringLiteral(": .")))
            << "the reason is said" << box.toStdString();
        EXPECT_TRUE(QDir(folder).isEmpty()) << c.Why;
        EXPECT_FALSE(QFile::exists(FDir.filePath(QStringLiteral("missing")))) << c.Why;
        EXPECT_EQ(list->Status->Caption(), QStringLiteral("保存できませんでした。")) << c.Why;
    }
    EXPECT_EQ(QDir(FDir.path()).entryList(QDir::Files).size(), 2) << "the two loaded files alone";
}

#ifndef _WIN32
// A save asked to replace a FIFO or a device node (answering はい to the dialog's
// question) refuses: a rename would put a regular file in its place.
TEST_F(DiffList, ASaveNeverPutsAFileInPlaceOfAFifoOrADevice)
{
    TDiffListForm* list = OpenList(PatternBytes(256, 1), PatternBytes(256, 2));
    ASSERT_TRUE(WaitIdle(list));
    const struct
    {
        const char* Name;
        mode_t Kind;
        std::function<int(const QByteArray&)> Make;
    } cases[] = {
        {"fifo.txt", S_IFIFO,
         [](const QByteArray& path) { return ::mkfifo(path.constData(), 0600); }},
        // What /dev/null is; making one needs the right to (root, outside some containers).
        {"dev.txt", S_IFCHR,
         [](const QByteArray& path) {
             return ::mknod(path.constData(), S_IFCHR | 0600, makedev(1, 3));
         }},
    };
    for (const auto& c : cases) {
        const QString folder = FDir.filePath(QString::fromLatin1(c.Name) + QStringLiteral(".d"));
        ASSERT_TRUE(QDir().mkdir(folder));
        const QString path = folder + u'/' + QString::fromLatin1(c.Name);
        if (c.Make(QFile::encodeName(path)) != 0) {
            GTEST_SKIP() << "cannot make " << c.Name << " here: " << std::strerror(errno);
        }
        RecordedErrors().clear();
        SaveVia(list, list->SaveTextButton, path);
        ASSERT_EQ(RecordedErrors().size(), 1) << c.Name;
        EXPECT_TRUE(RecordedErrors().first().contains(
            QStringLiteral(" に保存できません: 通常のファイルではないため、置き換えません")))
            << RecordedErrors().first().toStdString();
        EXPECT_EQ(list->Status->Caption(), QStringLiteral("保存できませんでした。")) << c.Name;
        struct stat st
        {
        };
        ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << c.Name;
        EXPECT_EQ(st.st_mode & S_IFMT, c.Kind) << c.Name << " is still there as it was";
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden |
                                         QDir::NoDotAndDotDot),
                  QStringList{QString::fromLatin1(c.Name)})
            << "no temporary file left beside " << c.Name;
    }
}
#endif

#ifndef _WIN32
// Writes bytes over a file in place and puts its times back, so that nothing but its
// bytes tells that it changed.
void WriteOverKeepingTime(const QString& path, const QByteArray& bytes)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat before
    {
    };
    ASSERT_EQ(::stat(native.constData(), &before), 0);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_EQ(f.write(bytes), bytes.size());
    f.close();
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, native.constData(), times, 0), 0);
}

// The right file written over after the list was made, with the left one's bytes: the
// saves and a new list refuse it, instead of writing or listing bytes that are not those
// the panes loaded (an empty listing, "相違はありません").
TEST_F(DiffList, AFileWrittenOverAfterItsLoadIsNeitherSavedNorListed)
{
    const QByteArray left = PatternBytes(3000, 1);
    QByteArray right = left;
    right[1500] = static_cast<char>(right[1500] ^ 0x5A);
    TDiffListForm* list = OpenList(left, right);
    ASSERT_TRUE(WaitIdle(list));
    ASSERT_EQ(list->Model->rowCount(), 1);
    const QString path = FDir.filePath(QStringLiteral("f2.bin"));
    WriteOverKeepingTime(path, left);
    const QString changed = QStringLiteral("ファイル ") + IsolatedName(path) +
                            QStringLiteral(" は読み込んだ後で変更されました。");

    for (TButton* save : {list->SaveTextButton, list->SaveCsvButton, list->SaveOffsetsButton}) {
        const QString name = save->text();
        RecordedErrors().clear();
        const QString target = FDir.filePath(QStringLiteral("saved"));
        SaveVia(list, save, target);
        EXPECT_FALSE(QFile::exists(target)) << name.toStdString();
        EXPECT_EQ(list->Status->Caption().toStdString(),
                  (changed + QStringLiteral("保存できませんでした。")).toStdString())
            << name.toStdString();
        EXPECT_TRUE(
            RecordedErrors().join(u'\n').contains(QStringLiteral("は読み込んだ後で変更されました")))
            << name.toStdString();
    }

    QTest::mouseClick(list->RefreshButton, Qt::LeftButton);
    ASSERT_TRUE(WaitIdle(list));
    EXPECT_EQ(list->Model->rowCount(), 0);
    EXPECT_EQ(list->Totals->Caption().toStdString(), "");
    EXPECT_EQ(list->Status->Caption().toStdString(),
              (changed + QStringLiteral("一覧を作れませんでした。")).toStdString());
}
#endif

TEST_F(DiffList, StopCloseAndANewLoadEndTheWorkAndLetGoOfTheFiles)
{
    // Unrelated random files of 16 MiB: the aligner has a long way to go. The loads go
    // in steps of the program's own length.
    Application->SetPumpInterval(std::chrono::milliseconds(10));
    constexpr int kSize = 16 << 20;
    std::mt19937_64 rng(11);
    QByteArray a(kSize, '\0');
    QByteArray b(kSize, '\0');
    for (QByteArray* bytes : {&a, &b}) {
        for (char& c : *bytes) {
            c = static_cast<char>(rng());
        }
    }
    Load(1, a);
    Load(2, b);
    // Where the system lets descriptors be counted: how many the list holds beyond the
    // panes' own (none: it reads the files the panes hold open, and lets them go when it
    // ends, so that a new load can open them anew, held alone).
    const int openBefore = OpenDescriptorCount();
    const auto expectHeld = [openBefore](int extra, const char* step) {
        if (openBefore >= 0) {
            EXPECT_EQ(OpenDescriptorCount(), openBefore + extra) << step;
        }
    };
    QTest::keyClick(Form1->RichEdit2, Qt::Key_L, Qt::ControlModifier);
    TDiffListForm* list = Form1->DiffList();
    ASSERT_TRUE(list->Busy());
    expectHeld(0, "it reads through the panes' open files, opening none of its own");
    QTest::keyClick(list->List, Qt::Key_Escape);
    EXPECT_FALSE(list->Busy()) << "Escape clicks 中止 while the work runs";
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->Model->rowCount(), 0);
    EXPECT_EQ(list->Status->Caption(),
              QStringLiteral("一覧の作成を中止しました。［更新］で作り直せます。"));
    expectHeld(0, "the list keeps no handle after a stop");

    QTest::mouseClick(list->RefreshButton, Qt::LeftButton);
    ASSERT_TRUE(list->Busy());
    list->Close();
    EXPECT_FALSE(list->Busy()) << "closing the window stops it";

    // A new load while the list works: the file is opened anew without a complaint.
    QTest::keyClick(Form1->RichEdit1, Qt::Key_L, Qt::ControlModifier);
    ASSERT_TRUE(list->Busy());
    RecordedErrors().clear();
    Application->Guard([&] { Form1->FileOpen(FDir.filePath(QStringLiteral("f1.bin")), 1); });
    EXPECT_TRUE(RecordedErrors().isEmpty()) << RecordedErrors().join(u'\n').toStdString();
    EXPECT_FALSE(list->Busy());
    EXPECT_FALSE(list->Current());
    EXPECT_EQ(Form1->RichEdit1->Store().Count(), kSize / 16 + 1);
    expectHeld(0, "after a load that ended the work");

    // And a load after a whole list, whose rows read the files' first bytes.
    QTest::mouseClick(list->RefreshButton, Qt::LeftButton);
    ASSERT_TRUE(WaitIdle(list));
    ASSERT_TRUE(list->Current());
    Application->Guard([&] { Form1->FileOpen(FDir.filePath(QStringLiteral("f2.bin")), 2); });
    EXPECT_TRUE(RecordedErrors().isEmpty()) << RecordedErrors().join(u'\n').toStdString();
    EXPECT_FALSE(list->Current());
    expectHeld(0, "after a load that ended the list");
}

} // namespace
