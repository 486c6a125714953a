// The real program read by a real assistive-technology client: on an Xvfb display of
// its own, with a private session bus and the accessibility bus on it, the program
// runs with its accessibility bridge on, and a Python AT-SPI client (atspi/
// read_program.py) drives it by the keyboard and checks what a screen reader finds:
// the views' names, the files in their descriptions, the text, the status panels, the
// colours of a differing cell and what is said after each F6. Every step waits for
// what it needs; every process the test starts, and whatever those start, is ended.
#include "TestFiles.h"
#include "XTools.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <vector>

#ifndef _WIN32
#include <csignal>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

#ifndef _WIN32

// Processes in one process group of their own, with everything they start in turn (the
// accessibility bus starts its own bus daemon and registry), ended together with the
// object: a terminate to all, then a kill for what is left. Meanwhile this process
// adopts what they leave behind (the registry is started as a daemon), so that it can
// collect those too once they have ended.
class TProcessGroup
{
public:
    explicit TProcessGroup(QProcessEnvironment env) : FEnv(std::move(env))
    {
        prctl(PR_SET_CHILD_SUBREAPER, 1);
    }
    ~TProcessGroup()
    {
        End();
        prctl(PR_SET_CHILD_SUBREAPER, 0);
    }
    TProcessGroup(const TProcessGroup&) = delete;
    TProcessGroup& operator=(const TProcessGroup&) = delete;

    void SetEnvironment(QProcessEnvironment env) { FEnv = std::move(env); }

    // Starts a process in the group; the first one founds it.
    QProcess& Start(const QString& program, const QStringList& args)
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(FEnv);
        const pid_t group = FGroup;
        process->setChildProcessModifier([group] { setpgid(0, group); });
        process->start(program, args);
        process->waitForStarted(10000);
        const auto pid = static_cast<pid_t>(process->processId());
        FStarted.push_back(pid);
        if (FGroup == 0 && pid > 0) {
            FGroup = pid;
        }
        FProcesses.push_back(std::move(process));
        return *FProcesses.back();
    }

    // True when no process of the group is left at all, not even to be collected.
    bool Collected() const { return Members().empty(); }

    // True when no process of the group runs any more.
    bool Ended() const
    {
        for (const TMember& m : Members()) {
            if (m.State != 'Z') {
                return false;
            }
        }
        return true;
    }

    void End()
    {
        if (FGroup != 0) {
            ::kill(-FGroup, SIGTERM);
            if (!WaitUntil([this] { return Ended(); }, 10000)) {
                ::kill(-FGroup, SIGKILL);
                WaitUntil([this] { return Ended(); }, 10000);
            }
        }
        for (const auto& process : FProcesses) {
            process->waitForFinished(5000);
        }
        // The ended processes that were left to this one; those it started itself are
        // collected by their QProcess.
        for (const TMember& m : Members()) {
            if (m.Parent == getpid() &&
                std::find(FStarted.begin(), FStarted.end(), m.Pid) == FStarted.end()) {
                waitpid(m.Pid, nullptr, WNOHANG);
            }
        }
    }

private:
    struct TMember
    {
        pid_t Pid;
        pid_t Parent;
        char State;
    };

    // The processes of the group, from /proc.
    std::vector<TMember> Members() const
    {
        std::vector<TMember> members;
        if (FGroup == 0) {
            return members;
        }
        const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
        for (const QString& pid : pids) {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
            if (pid.toInt() <= 0 || !stat.open(QIODevice::ReadOnly)) {
                continue;
            }
            // "pid (name) state ppid pgrp ...": the name may hold anything but ends at
            // the last parenthesis.
            const QByteArray line = stat.readAll();
            const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
            if (fields.size() > 2 && fields[2].toLongLong() == FGroup && !fields[0].isEmpty()) {
                members.push_back({static_cast<pid_t>(pid.toInt()),
                                   static_cast<pid_t>(fields[1].toInt()), fields[0].at(0)});
            }
        }
        return members;
    }

    QProcessEnvironment FEnv;
    pid_t FGroup = 0;
    std::vector<pid_t> FStarted;
    std::vector<std::unique_ptr<QProcess>> FProcesses;
};

// A program in one of the folders where distributions keep the accessibility bus's.
QString SystemProgram(const char* name)
{
    return QStandardPaths::findExecutable(
        QString::fromLatin1(name),
        {QStringLiteral("/usr/libexec"), QStringLiteral("/usr/lib/at-spi2-core"),
         QStringLiteral("/usr/lib/at-spi2"), QStringLiteral("/usr/lib")});
}

// A session bus that only this test uses, with no services to start on demand, so that
// nothing but what the test starts joins it.
QString WriteBusConfig(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("session.conf"));
    WriteFile(path, QStringLiteral(
                        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                        "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/"
                        "busconfig.dtd\">\n<busconfig><type>session</type>"
                        "<listen>unix:tmpdir=%1</listen><auth>EXTERNAL</auth>"
                        "<policy context=\"default\"><allow send_destination=\"*\" "
                        "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/>"
                        "</policy></busconfig>\n")
                        .arg(dir.path())
                        .toUtf8());
    return path;
}

#endif

TEST(ProgramAccessibility, AScreenReaderFindsNamesColoursAndWhereEachJumpWent)
{
#ifdef _WIN32
    GTEST_SKIP() << "reads the program through AT-SPI, the accessibility bus of Linux desktops";
#else
    const QString xdotool = Tool("xdotool");
    const QString busDaemon = Tool("dbus-daemon");
    const QString dbusSend = Tool("dbus-send");
    const QString launcher = SystemProgram("at-spi-bus-launcher");
    // Debian's own Python, where its AT-SPI binding is installed.
    const QString python = QStringLiteral("/usr/bin/python3");
    SKIP_WITHOUT_X_SERVER("xdotool");
    if (busDaemon.isEmpty() || dbusSend.isEmpty()) {
        GTEST_SKIP() << "needs dbus-daemon and dbus-send (Debian package dbus)";
    }
    if (launcher.isEmpty()) {
        GTEST_SKIP() << "needs at-spi-bus-launcher (Debian package at-spi2-core)";
    }
    {
        TChild probe(python, {QStringLiteral("-c"), QStringLiteral("import pyatspi")},
                     QProcessEnvironment::systemEnvironment());
        if (!probe->waitForFinished(30000) || probe->exitStatus() != QProcess::NormalExit ||
            probe->exitCode() != 0) {
            GTEST_SKIP() << "needs " << python.toStdString()
                         << " with pyatspi (Debian package python3-pyatspi)";
        }
    }

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString left = dir.filePath(QStringLiteral("left.bin"));
    const QString right = dir.filePath(QStringLiteral("right.bin"));
    const QString same = dir.filePath(QStringLiteral("same.bin"));
    QByteArray bytes = PatternBytes(64 * 16, 11);
    WriteFile(left, bytes);
    WriteFile(same, bytes);
    for (const int at : {5 * 16 + 3, 40 * 16 + 9}) {
        bytes[at] = static_cast<char>(bytes[at] ^ 0x5A);
    }
    WriteFile(right, bytes);

    TXvfb server(QStringLiteral("1280x1024x24"));
    ASSERT_FALSE(server.Display().isEmpty()) << server.Error().toStdString();
    QProcessEnvironment env = server.Environment();
    // A runtime folder and buses of the test's own; the bridge on from the start.
    const QString runtime = dir.filePath(QStringLiteral("run"));
    ASSERT_TRUE(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
    env.remove(QStringLiteral("NO_AT_BRIDGE"));
    env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_ACCESSIBILITY"), QStringLiteral("1"));

    TProcessGroup group(env);
    QProcess& bus =
        group.Start(busDaemon, {QStringLiteral("--config-file=") + WriteBusConfig(dir),
                                QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    QByteArray address;
    ASSERT_TRUE(WaitForOutput(bus, address, "\n", 30000))
        << "the session bus did not start: " << bus.readAllStandardError().toStdString();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(address.trimmed()));
    group.SetEnvironment(env);

    QProcess& a11y =
        group.Start(launcher, {QStringLiteral("--launch-immediately"), QStringLiteral("--a11y=1")});
    ASSERT_TRUE(WaitUntil(
        [&] {
            return RunTool(dbusSend,
                           {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                            QStringLiteral("--dest=org.freedesktop.DBus"),
                            QStringLiteral("/org/freedesktop/DBus"),
                            QStringLiteral("org.freedesktop.DBus.NameHasOwner"),
                            QStringLiteral("string:org.a11y.Bus")},
                           env)
                .contains("boolean true");
        },
        40000, 200))
        << "the accessibility bus did not come up: " << a11y.readAllStandardError().toStdString();

    QProcess& program = group.Start(QString::fromUtf8(QUORVEL_PROGRAM), {});
    ASSERT_EQ(program.state(), QProcess::Running);
    QProcess& reader =
        group.Start(python, {QString::fromUtf8(ATSPI_READER), QStringLiteral("--pid"),
                             QString::number(program.processId()), QStringLiteral("--xdotool"),
                             xdotool, QStringLiteral("--left"), left, QStringLiteral("--right"),
                             right, QStringLiteral("--same"), same});
    // The reader waits for each of its steps by itself, 40 s at most each; the whole
    // ends well inside the test's own time limit, so that the processes are ended here.
    QByteArray said;
    WaitForOutput(reader, said, "\nevery check held", 240000);
    reader.waitForFinished(10000);
    said += reader.readAllStandardOutput();
    std::cout << "What the AT-SPI client read:\n" << said.toStdString() << std::flush;
    EXPECT_EQ(reader.state(), QProcess::NotRunning);
    EXPECT_EQ(reader.exitCode(), 0) << said.toStdString() << "\nits errors:\n"
                                    << reader.readAllStandardError().toStdString();
    EXPECT_EQ(program.state(), QProcess::Running) << "the program is still up";

    group.End();
    EXPECT_TRUE(group.Ended()) << "a process the test started is still running";
    EXPECT_TRUE(group.Collected()) << "an ended process was left uncollected";
#endif
}

} // namespace
