// The command line through the program's real start-up, in a process of its own
// (startup_child): which files the window loads, what it logs and shows, what is printed
// and the exit code. Names are given relative to the child's working folder.
#include "CommandLine.h"
#include "DumpFormat.h"
#include "NativeName.h"
#include "TestFiles.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// What one run of the child left behind, filled in by RunStartup and compared field by field with
// a TCase.
struct TRun
{
    // Stays -1 when the child did not end in time, a value none of the cases expects.
    int Exit = -1;
    QStringList Out; // lines, the log's time stamps left out
    QString Err;
};

#ifndef _WIN32
// The child started with the bytes of its arguments, working folder and environment as
// NativeName gives them, also those that are not UTF-8 (the process class would pass
// them as the locale spells them, which loses such bytes).
class TNativeStart
{
public:
    // Prepares all that Exec needs while still in the parent: the converted strings first, then
    // the arrays of pointers that execve takes. NativeName's result is dereferenced unchecked, so
    // the folder and the arguments must be names it can convert.
    TNativeStart(const QString& folder, const QStringList& args, const QStringList& env)
        : FFolder(*NativeName(folder))
    {
        // The program's own path goes first, so FArgv[0] serves both as the file to execute and as
        // the child's argument zero.
        for (const QString& a : QStringList{QString::fromUtf8(STARTUP_CHILD)} + args) {
            FArgs.push_back(*NativeName(a));
        }
        for (const QString& e : env) {
            FEnv.push_back(e.toUtf8());
        }
        // The pointers are taken only when both lists are complete. They point into the byte
        // arrays of FArgs and FEnv, which must not change from here on.
        for (QByteArray& a : FArgs) {
            FArgv.push_back(a.data());
        }
        for (QByteArray& e : FEnv) {
            FEnvp.push_back(e.data());
        }
        // execve finds the end of each array by its null pointer.
        FArgv.push_back(nullptr);
        FEnvp.push_back(nullptr);
    }
    // Runs in the child, between fork and exec: nothing is allocated there.
    void Exec() const
    {
        // execve returns only when it fails, so a folder that cannot be entered and a program that
        // cannot be run both end in exit code 127. _exit leaves out the exit handlers and stream
        // buffers that the fork copied from the parent.
        if (::chdir(FFolder.constData()) == 0) {
            ::execve(FArgv[0], FArgv.data(), FEnvp.data());
        }
        ::_exit(127);
    }

private:
    QByteArray FFolder;
    std::vector<QByteArray> FArgs;
    std::vector<QByteArray> FEnv;
    // Borrowed pointers into FArgs and FEnv, with a null at the end; not const, because execve's
    // signature asks for char*.
    std::vector<char*> FArgv;
    std::vector<char*> FEnvp;
};
#endif

// Runs the child to its end and returns its exit code, output lines and errors in a form that can
// be compared on each system. A child that does not finish is reported as a test failure, and the
// run comes back with its defaults.
TRun RunStartup(const QString& folder, const QStringList& args)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform plugin lets the window run without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
#ifdef _WIN32
    child.setProcessEnvironment(env);
    child.setWorkingDirectory(folder);
    child.start(QString::fromUtf8(STARTUP_CHILD), args);
#else
    // The modifier below holds a reference to this object, so it has to live until the child has
    // been started.
    const TNativeStart start(folder, args, env.toStringList());
    // Runs in the forked child before QProcess's own exec. Exec does not return, so the empty
    // argument list given to start is not what the program receives.
    child.setChildProcessModifier([&start] { start.Exec(); });
    child.start(QString::fromUtf8(STARTUP_CHILD), {});
#endif
    TRun run;
    // Also false when the program could not be started. The kill is followed by a second wait so
    // that the process is gone before the QProcess object is destroyed.
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished(5000);
        ADD_FAILURE() << "the program did not end: " << args.join(u' ').toStdString();
        return run;
    }
    // A crash is told apart here, as its exit code would mean nothing.
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    run.Exit = child.exitCode();
    // Cuts the date and time out of a log line, so "log 2020年1月2日 3時4分5秒 text" becomes "log text".
    // Static, so that the pattern is compiled once for all the runs.
    static const QRegularExpression stamp(
        QStringLiteral("^log \\d+年\\d{1,2}月\\d{1,2}日 \\d{1,2}時\\d{1,2}分\\d{1,2}秒 "));
    // Windows consoles end lines with CR LF; the lines are what is compared.
    const auto text = [](const QByteArray& bytes) {
        return QString::fromUtf8(bytes).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    };
    for (QString line : text(child.readAllStandardOutput()).split(u'\n')) {
        line.replace(stamp, QStringLiteral("log "));
        run.Out += line;
    }
    // Output that ends in a line feed leaves an empty piece after the last split. A child that
    // printed nothing gives just that one piece, so last() is valid and Out becomes empty.
    if (run.Out.last().isEmpty()) {
        run.Out.removeLast();
    }
    run.Err = text(child.readAllStandardError());
    return run;
}

TEST(CommandLine, StartsTheWindowWithTheNamedFilesOrPrintsAndEnds)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString d = QDir(dir.path()).absolutePath();
    const QByteArray left = PatternBytes(40, 1);
    QByteArray right = left;
    // Offset 20 lies in the second line of 16 bytes, 000010-000020, and the XOR with a value other
    // than zero makes sure the byte changes. The first and third lines still agree.
    right[20] = static_cast<char>(right[20] ^ 0x5A);
    const QString multilingual = QStringLiteral("ελληνικά 日本語 עברית 😀.bin");
    WriteFile(dir.filePath(QStringLiteral("left.bin")), left);
    WriteFile(dir.filePath(QStringLiteral("right.bin")), right);
    WriteFile(dir.filePath(QStringLiteral("-dash.bin")), left);
    WriteFile(dir.filePath(multilingual), left);
    ASSERT_TRUE(QDir(d).mkdir(QStringLiteral("folder")));
#ifndef _WIN32
    // Names written on a system that wrote Shift_JIS: テスト.bin, and a folder フォルダ
    // holding a copy of both files; neither is UTF-8.
    const QString shiftJis = NameFromNative("\x83\x65\x83\x58\x83\x67.bin");
    const QString shiftJisFolder = NameFromNative("\x83\x74\x83\x48\x83\x8B\x83\x5F");
    WriteNativeFile(*NativeName(d + u'/' + shiftJis), left);
    ASSERT_EQ(::mkdir(NativeName(d + u'/' + shiftJisFolder)->constData(), 0700), 0);
    WriteNativeFile(*NativeName(d + u'/' + shiftJisFolder + QStringLiteral("/left.bin")), left);
    WriteNativeFile(*NativeName(d + u'/' + shiftJisFolder + QStringLiteral("/right.bin")), right);
#endif

    // The first row as the dump shows it. It reads 16 bytes whatever the array's size, so the
    // array must hold at least that many; the files here have 40.
    const auto firstLine = [](const QByteArray& b) {
        return DumpText(reinterpret_cast<const std::uint8_t*>(b.constData()), 16);
    };
    const QString caption = QStringLiteral("caption ラビッカ Ver.0.5");
    // %1 is the folder and %2 the name, as the child logs them after a load.
    const QString set = QStringLiteral("log ファイルを%1/%2に設定しました。");
    const QStringList compared = {
        QStringLiteral("log 比較を開始します。"),
        QStringLiteral("log 一致しています。 アドレス(Hex)000000-000010"),
        QStringLiteral("log 不一致です。 アドレス(hex)000010-000020"),
        QStringLiteral("log 一致しています。 アドレス(Hex)000020-000030"),
        QStringLiteral("log 比較終了しました。"),
    };
    const QStringList empty = {caption, QStringLiteral("left 0|"), QStringLiteral("right 0|"),
                               QStringLiteral("status ")};
    // The expected output when both sides load: the state of the window, then the log in the order
    // of events, left file, right file and comparison. Only the left side varies; the right one is
    // right.bin throughout. 40 bytes make three lines, hence the 3.
    const auto bothLoaded = [&](const QString& leftName, const QByteArray& leftBytes) {
        return QStringList{caption,
                           QStringLiteral("left 3|") + firstLine(leftBytes),
                           QStringLiteral("right 3|") + firstLine(right),
                           QStringLiteral("status ２つのファイルは不一致です。"),
                           set.arg(d, leftName),
                           set.arg(d, QStringLiteral("right.bin"))} +
               compared;
    };
    const QString cannotOpen = QStringLiteral("error ラビッカ|ファイル %1/%2 は開けません.");

    struct TCase
    {
        const char* What;
        QStringList Args;
        int Exit;
        QStringList Out;
        QString Err;     // what standard error begins with; empty: no check (window runs)
        QString In = {}; // the folder of d the program runs in, d itself when empty
    };
    // The help case takes as many pieces of this text as it has line feeds, which drops the empty
    // piece after the last one just as RunStartup does.
    const QString usage = UsageText();
    // One differing byte is reported as its whole line: offset 20 gives position 000010 and 16
    // bytes on each side. The cases with these rows expect exit code 1, for files that differ;
    // refused arguments and files that cannot be opened give 2.
    const QStringList reportRows = {
        QStringLiteral("置換\t000010\t16\t000010\t16"),
        QStringLiteral("合計\t1 箇所\t左 16 バイト\t右 16 バイト\t２つのファイルは不一致です。")};
    const TCase cases[] = {
        {"none", {}, 0, empty, {}},
        {"one",
         {QStringLiteral("left.bin")},
         0,
         {caption, QStringLiteral("left 3|") + firstLine(left), QStringLiteral("right 0|"),
          QStringLiteral("status "), set.arg(d, QStringLiteral("left.bin"))},
         {}},
        {"two",
         {QStringLiteral("left.bin"), QStringLiteral("right.bin")},
         0,
         bothLoaded(QStringLiteral("left.bin"), left),
         {}},
        {"a name after --",
         {QStringLiteral("--"), QStringLiteral("-dash.bin"), QStringLiteral("right.bin")},
         0,
         bothLoaded(QStringLiteral("-dash.bin"), left),
         {}},
        {"the toolkit's options",
         {QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("-style"),
          QStringLiteral("fusion"), QStringLiteral("left.bin"), QStringLiteral("right.bin")},
         0,
         bothLoaded(QStringLiteral("left.bin"), left),
         {}},
        {"a name in several scripts",
         {multilingual, QStringLiteral("right.bin")},
         0,
         bothLoaded(multilingual, left),
         {}},
        {"a missing file",
         {QStringLiteral("missing.bin"), QStringLiteral("right.bin")},
         0,
         {cannotOpen.arg(d, QStringLiteral("missing.bin")), caption, QStringLiteral("left 0|"),
          QStringLiteral("right 3|") + firstLine(right), QStringLiteral("status "),
          set.arg(d, QStringLiteral("right.bin"))},
         {}},
        {"a folder",
         {QStringLiteral("folder")},
         0,
         QStringList{cannotOpen.arg(d, QStringLiteral("folder"))} + empty,
         {}},
        {"an unknown option",
         {QStringLiteral("--bogus"), QStringLiteral("left.bin")},
         2,
         {},
         QStringLiteral("Quorvel: 不明なオプションです: --bogus\n") + usage},
        {"help",
         {QStringLiteral("--help")},
         0,
         usage.split(u'\n').mid(0, usage.count(u'\n')),
         QStringLiteral("")},
        {"version",
         {QStringLiteral("--version")},
         0,
         {QStringLiteral("Quorvel Ver.0.5 (0.5.1.27)")},
         QStringLiteral("")},
        {"three files",
         {QStringLiteral("left.bin"), QStringLiteral("right.bin"), QStringLiteral("left.bin")},
         2,
         {},
         QStringLiteral("Quorvel: ファイルは２つまで指定できます\n") + usage},
        {"a report without a window",
         {QStringLiteral("--report"), QStringLiteral("left.bin"), QStringLiteral("right.bin")},
         1,
         reportRows,
         QStringLiteral("")},
#ifndef _WIN32
        // A name's bytes reach the system as they are, and it is shown decoded.
        {"a name that is not UTF-8",
         {shiftJis, QStringLiteral("right.bin")},
         0,
         bothLoaded(QStringLiteral("テスト.bin"), left),
         {}},
        {"a report on a name that is not UTF-8",
         {QStringLiteral("--report"), shiftJis, QStringLiteral("right.bin")},
         1,
         reportRows,
         QStringLiteral("")},
        {"relative names in a folder whose name is not UTF-8",
         {QStringLiteral("--report"), QStringLiteral("left.bin"), QStringLiteral("right.bin")},
         1,
         reportRows,
         QStringLiteral(""),
         shiftJisFolder},
        {"a missing file whose name is Shift_JIS",
         {QStringLiteral("--report"), NameFromNative("\x83\x65\x83\x58\x83\x67\x32.bin"), shiftJis},
         2,
         {},
         QStringLiteral("Quorvel: ファイル ") + d + QStringLiteral("/テスト2.bin は開けません\n")},
        {"a missing file whose name is neither UTF-8 nor Shift_JIS",
         {QStringLiteral("--report"), NameFromNative("\xFF\xFE.bin"), shiftJis},
         2,
         {},
         QStringLiteral("Quorvel: ファイル ") + d + QStringLiteral("/⟦FF⟧⟦FE⟧.bin は開けません\n")},
#endif
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        // In is relative to d, yet the names in the output are expected in full, since the child
        // resolves them against its working folder.
        const TRun run = RunStartup(c.In.isEmpty() ? d : d + u'/' + c.In, c.Args);
        EXPECT_EQ(run.Exit, c.Exit);
        // Joined into one text, so that a failure shows the whole output and not just the first
        // line that differs.
        EXPECT_EQ(run.Out.join(u'\n').toStdString(), c.Out.join(u'\n').toStdString());
        // The question is isNull, not isEmpty: a case with {} as Err skips the check, while a
        // literal with no characters still demands that nothing was written to standard error.
        if (!c.Err.isNull()) {
            EXPECT_EQ(run.Err.toStdString(), c.Err.toStdString());
        }
    }
#ifndef _WIN32
    // The temporary folder cannot remove what it cannot name.
    const QString folder = d + u'/' + shiftJisFolder;
    // The files go first, because rmdir removes only an empty folder.
    for (const QString& name : {d + u'/' + shiftJis, folder + QStringLiteral("/left.bin"),
                                folder + QStringLiteral("/right.bin")}) {
        ::unlink(NativeName(name)->constData());
    }
    ::rmdir(NativeName(folder)->constData());
#endif
}

TEST(CommandLine, PassesOverTheToolkitsOptionsAndTakesNamesAfterTheEndOfOptions)
{
    // A working folder and names as each system writes them from its root: on Windows a
    // name from the root is on the working folder's drive.
#ifdef _WIN32
    const QString root = QStringLiteral("C:");
#else
    // Empty here, so the names below start at the slash.
    const QString root;
#endif
    const QString d = root + QStringLiteral("/w");
    // Puts the root before an expected name, so that one table serves both kinds of system.
    const auto R = [&root](const char16_t* name) { return root + QString::fromUtf16(name); };
    struct TCase
    {
        QStringList Args;
        TCommandLine::TAction Action;
        QStringList Files;
        // In these cases it is the number of arguments before "--", or of all when there is none,
        // with the program's name counted: "a -- --help -style" gives 2, the name and a.
        int ToolkitCount;
    };
    using A = TCommandLine::TAction;
    // A toolkit option that takes a value uses up the next argument: after --platform, --report is
    // that value, so the action stays Window. A lone "-" is a file name, and so is all that
    // follows "--", which makes three names and a mistake in the fourth case.
    const TCase cases[] = {
        {{QStringLiteral("-style=fusion"), QStringLiteral("--reverse"), QStringLiteral("a")},
         A::Window,
         {R(u"/w/a")},
         4},
        {{QStringLiteral("--platform"), QStringLiteral("--report"), QStringLiteral("a")},
         A::Window,
         {R(u"/w/a")},
         4},
        {{QStringLiteral("-"), QStringLiteral("/abs/b")}, A::Window, {R(u"/w/-"), R(u"/abs/b")}, 3},
        {{QStringLiteral("a"), QStringLiteral("--"), QStringLiteral("--help"),
          QStringLiteral("-style")},
         A::Mistake,
         {R(u"/w/a"), R(u"/w/--help"), R(u"/w/-style")},
         2},
        {{QStringLiteral("--report"), QStringLiteral("a")}, A::Mistake, {R(u"/w/a")}, 3},
        {{QStringLiteral("-h"), QStringLiteral("--version")}, A::Help, {}, 3},
        {{QStringLiteral("-platform=offscreen")}, A::Mistake, {}, 2},
    };
    for (const TCase& c : cases) {
        // ParseCommandLine expects the program's name as the first argument, as main receives it.
        // Relative names are resolved against d, absolute ones are kept.
        const TCommandLine line =
            ParseCommandLine(QStringList{QStringLiteral("Quorvel")} + c.Args, d);
        SCOPED_TRACE(c.Args.join(u' ').toStdString());
        EXPECT_EQ(line.Action, c.Action);
        EXPECT_EQ(line.Files, c.Files);
        EXPECT_EQ(line.ToolkitCount, c.ToolkitCount);
    }
}

} // namespace

namespace {

// The list report's options: with --report only, --format with --align only, in any order.
TEST(CommandLine, TheListReportTakesItsFormAndNeedsTheReport)
{
    using A = TCommandLine::TAction;
    using F = TReportForm;
    const QString a = QStringLiteral("a");
    const QString report = QStringLiteral("--report");
    const QString align = QStringLiteral("--align");
    const struct
    {
        QStringList Args;
        A Action;
        // The form is checked for refused lines too. It is Rows unless a known --format was read:
        // csv without --align is a mistake but still gives Csv, while xml leaves Rows.
        F Form;
    } cases[] = {
        {{report, align, a, a}, A::Report, F::Rows},
        {{align, a, QStringLiteral("--format=csv"), report, a}, A::Report, F::Csv},
        {{QStringLiteral("--format=cmp"), report, align, a, a}, A::Report, F::Cmp},
        {{align, a, a}, A::Mistake, F::Rows},
        {{report, QStringLiteral("--format=csv"), a, a}, A::Mistake, F::Csv},
        {{report, align, QStringLiteral("--format=xml"), a, a}, A::Mistake, F::Rows},
        {{report, align, a}, A::Mistake, F::Rows},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Args.join(u' ').toStdString());
        const TCommandLine line =
            ParseCommandLine(QStringList{QStringLiteral("Quorvel")} + c.Args, QStringLiteral("/w"));
        EXPECT_EQ(line.Action, c.Action);
        EXPECT_EQ(line.Form, c.Form);
        // Align tells whether the option was given, even where the line as a whole is a mistake.
        EXPECT_EQ(line.Align, c.Args.contains(align));
    }
}

} // namespace
