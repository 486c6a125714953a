#include "CommandLine.h"

#include "NativeName.h"

#include <QDir>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <shellapi.h> // after windows.h, which it needs
#else
#include <cstdlib>
#include <unistd.h>
#endif

namespace {

// The toolkit's own options, which it takes out of the arguments when the window's
// application object is made: a name (after "-" or "--") and whether the next argument
// is its value. Those marked `joined` also take their value as -name=value.
struct TToolkitOption
{
    const char* Name;
    bool TakesValue;
    bool Joined;
};
constexpr TToolkitOption kToolkitOptions[] = {
    {"platform", true, false},
    {"platformpluginpath", true, false},
    {"platformtheme", true, false},
    {"plugin", true, false},
    {"qwindowgeometry", true, false},
    {"qwindowicon", true, false},
    {"qwindowtitle", true, false},
    {"session", true, false},
    {"style", true, true},
    {"stylesheet", true, true},
    {"qmljsdebugger", true, true},
    {"reverse", false, false},
    {"widgetcount", false, false},
    {"testability", false, false},
    // The X11 connection's own.
    {"display", true, false},
    {"geometry", true, false},
    {"title", true, false},
    {"name", true, false},
    {"visual", true, false},
    {"nograb", false, false},
    {"dograb", false, false},
};

// How many arguments from `option` on belong to a toolkit option: 0 when it is none.
int ToolkitOptionLength(const QString& option)
{
    QStringView name(option);
    name = name.mid(name.startsWith(u"--") ? 2 : 1);
    for (const TToolkitOption& o : kToolkitOptions) {
        const QLatin1StringView known(o.Name);
        if (name == known) {
            return o.TakesValue ? 2 : 1;
        }
        if (o.Joined && name.startsWith(known) && name.mid(known.size()).startsWith(u'=')) {
            return 1;
        }
    }
    return 0;
}

QString Absolute(const QString& workingFolder, const QString& name)
{
    // Joined, not cleaned: "a/../b" through a link is not "b".
    return QDir(workingFolder).absoluteFilePath(QDir::fromNativeSeparators(name));
}

} // namespace

TCommandLine ParseCommandLine(const QStringList& arguments, const QString& workingFolder)
{
    TCommandLine line;
    line.ToolkitCount = static_cast<int>(arguments.size());
    bool report = false;
    bool formatGiven = false;
    bool help = false;
    bool version = false;
    QStringList names;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == QLatin1String("--")) {
            line.ToolkitCount = static_cast<int>(i);
            names += arguments.mid(i + 1);
            break;
        }
        if (a.size() < 2 || !a.startsWith(u'-')) {
            names += a; // "-" alone is a name too
        } else if (a == QLatin1String("--report")) {
            report = true;
        } else if (a == QLatin1String("--align")) {
            line.Align = true;
        } else if (a == QLatin1String("--format=csv") || a == QLatin1String("--format=cmp")) {
            formatGiven = true;
            line.Form = a.endsWith(QLatin1String("csv")) ? TReportForm::Csv : TReportForm::Cmp;
        } else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            help = true;
        } else if (a == QLatin1String("--version")) {
            version = true;
        } else if (const int n = ToolkitOptionLength(a)) {
            i += n - 1;
        } else if (line.Mistake.isEmpty()) {
            line.Mistake = QStringLiteral("不明なオプションです: ") + a;
        }
    }
    for (const QString& name : names) {
        line.Files += Absolute(workingFolder, name);
    }
    using A = TCommandLine::TAction;
    if (!line.Mistake.isEmpty()) {
        line.Action = A::Mistake;
    } else if (help) {
        line.Action = A::Help;
    } else if (version) {
        line.Action = A::Version;
    } else if (line.Align && !report) {
        line.Action = A::Mistake;
        line.Mistake = QStringLiteral("--align は --report と共に指定してください");
    } else if (formatGiven && !line.Align) {
        line.Action = A::Mistake;
        line.Mistake = QStringLiteral("--format は --report --align と共に指定してください");
    } else if (report && line.Files.size() != 2) {
        line.Action = A::Mistake;
        line.Mistake = QStringLiteral("--report には２つのファイルを指定してください");
    } else if (line.Files.size() > 2) {
        line.Action = A::Mistake;
        line.Mistake = QStringLiteral("ファイルは２つまで指定できます");
    } else {
        line.Action = report ? A::Report : A::Window;
    }
    return line;
}

QStringList ProcessArguments(int argc, char* argv[])
{
    QStringList out;
#ifdef _WIN32
    // The narrow argv holds names in the system's code page, which cannot spell every
    // name; the wide command line can.
    (void)argc;
    (void)argv;
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide != nullptr) {
        for (int i = 0; i < count; ++i) {
            out += QString::fromWCharArray(wide[i]);
        }
        LocalFree(wide);
    }
#else
    // Decoded as the locale would, a name that is not UTF-8 (one written on a system that
    // wrote Shift_JIS, say) would lose its bytes and name no file at all.
    for (int i = 0; i < argc; ++i) {
        out += NameFromNative(argv[i]);
    }
#endif
    return out;
}

QString WorkingFolder()
{
#ifndef _WIN32
    // The folder's own bytes, for the same reason as the arguments'.
    if (char* folder = ::getcwd(nullptr, 0)) {
        const QString name = NameFromNative(folder);
        std::free(folder);
        return name;
    }
#endif
    return QDir::currentPath();
}

QString UsageText()
{
    return QStringLiteral(
        "使い方: Quorvel [左のファイル [右のファイル]]\n"
        "        Quorvel --report 左のファイル 右のファイル\n"
        "        Quorvel --report --align [--format=csv|--format=cmp] 左のファイル 右のファイル\n"
        "        Quorvel --help | --version\n"
        "\n"
        "２つのファイルをバイト単位で比較します。ファイルを指定するとウインドウを開き、\n"
        "左のファイルを左側に、右のファイルを右側に読み込んで比較します。\n"
        "\n"
        "  --report    ウインドウを開かずに比較し、異なる範囲を標準出力に書きます。\n"
        "              1 行に 1 範囲: 種類、左のアドレス(hex)、左のバイト数、\n"
        "              右のアドレス(hex)、右のバイト数（タブ区切り）。最後に合計。\n"
        "              終了コード: 0 一致、1 不一致、2 エラー、130 中断\n"
        "  --align     --report と共に: 相違の一覧（Ctrl+L の一覧と同じ）を書きます。\n"
        "              挿入・削除でずれた後もそろえて比較し、1 行に 1 箇所: 種類\n"
        "              （置換・挿入・削除）、左のアドレス(hex)、左のバイト数、\n"
        "              右のアドレス(hex)、右のバイト数（タブ区切り）。最後に合計。\n"
        "  --format=csv  --align の一覧を CSV で書きます（一覧の CSV 保存と同じ形式）。\n"
        "  --format=cmp  オフセットごとの相違を cmp -l の形式で書きます。\n"
        "  -h, --help  この使い方を表示します。\n"
        "  --version   バージョンを表示します。\n"
        "  --          これより後の引数はすべてファイル名です（- で始まる名前に）。\n"
        "\n"
        "ウインドウ表示のオプション（-platform 名前、-style 名前 など）も使えます。\n");
}

QString VersionText()
{
    // The version the window's caption shows, and the file version of the program's
    // resources.
    return QStringLiteral("Quorvel Ver.0.5 (0.5.1.27)\n");
}
