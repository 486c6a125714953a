// The tests' own file system whose reads hang (child/StuckFuse.cpp in tests/ui), for tests
// of a file on a hung mount, and what they need beside it: why it cannot run here, and
// whether this process still holds a file.
#pragma once

#include "Rescue.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#ifndef _WIN32
#include <signal.h>
#include <sys/types.h>
#endif

// Why a file system whose reads hang cannot be mounted here, or an empty string.
inline std::string WhyNoStuckMount()
{
#if defined(_WIN32)
    return "a file system whose reads hang is made with FUSE, which Windows lacks";
#elif !defined(STUCK_FUSE_SERVER)
    return "built without libfuse3 (Debian package libfuse3-dev): no file system whose reads "
           "hang";
#else
    if (!QFileInfo::exists(QStringLiteral("/dev/fuse"))) {
        return "no /dev/fuse on this machine (a container without FUSE)";
    }
    if (QStandardPaths::findExecutable(QStringLiteral("fusermount3")).isEmpty()) {
        return "fusermount3 is missing (Debian package fuse3)";
    }
    return {};
#endif
}

// Skips the test where WhyNoStuckMount says why (in a test's body or in SetUp).
#define SKIP_WITHOUT_STUCK_MOUNT()                                                                 \
    do {                                                                                           \
        const std::string whyNoStuckMount = WhyNoStuckMount();                                     \
        if (!whyNoStuckMount.empty()) {                                                            \
            GTEST_SKIP() << whyNoStuckMount;                                                       \
        }                                                                                          \
    } while (false)

#if !defined(_WIN32) && defined(STUCK_FUSE_SERVER)

// The file system, ended last: unmounted (lazily, since a read still uses it), then
// killed, which makes the stuck read fail at last.
class TStuckMount
{
public:
    // Reads past stuckAt hang; each answers delayMs late; once failAfter bytes were given
    // (-1: never) every read fails; byte i is (i + seed) % 251. HangFromNowOn makes every
    // read hang from then on.
    TStuckMount(const QString& mount, qint64 size, qint64 stuckAt, int delayMs = 0,
                qint64 failAfter = -1, int seed = 0)
        : FMount(mount)
    {
        QDir().mkpath(mount);
        FServer.start(QStringLiteral(STUCK_FUSE_SERVER),
                      {mount, QString::number(size), QString::number(stuckAt),
                       QString::number(delayMs), QString::number(failAfter),
                       QString::number(seed)});
        while (!FOutput.contains("ready\n") && FServer.waitForReadyRead(30000)) {
            FOutput += FServer.readAllStandardOutput();
        }
        FMounted = FOutput.contains("ready\n");
    }
    ~TStuckMount()
    {
        QProcess::execute(QStringLiteral("fusermount3"),
                          {QStringLiteral("-u"), QStringLiteral("-z"), FMount});
        FServer.kill();
        FServer.waitForFinished(30000);
    }
    bool Mounted() const { return FMounted; }
    // For a watchdog: ends the file system from another thread, so that a stuck read fails.
    std::function<void(TRescue&)> Ender() const
    {
        return [mount = FMount, server = Server()](TRescue&) {
            const QByteArray command =
                "fusermount3 -u -z '" + QFile::encodeName(mount) + "' 2>/dev/null";
            [[maybe_unused]] const int unmounted = std::system(command.constData());
            ::kill(static_cast<pid_t>(server), SIGKILL);
        };
    }
    QString Problem() { return QString::fromLocal8Bit(FServer.readAllStandardError()); }
    qint64 Server() const { return FServer.processId(); }
    // How many reads have got stuck so far.
    qsizetype StuckReads()
    {
        FOutput += FServer.readAllStandardOutput();
        return FOutput.count("stuck\n");
    }
    bool Stuck() { return StuckReads() > 0; }
    // Every read hangs from now on, and with `attributesToo` every question of the file's
    // state: the server has taken the signal when this returns.
    bool HangFromNowOn(bool attributesToo = false)
    {
        ::kill(static_cast<pid_t>(Server()), attributesToo ? SIGUSR2 : SIGUSR1);
        while (!FOutput.contains("hung\n") && FServer.waitForReadyRead(30000)) {
            FOutput += FServer.readAllStandardOutput();
        }
        return FOutput.contains("hung\n");
    }

private:
    QString FMount;
    QProcess FServer;
    QByteArray FOutput;
    bool FMounted = false;
};

// Whether this process has a file of that name open (the mount is gone by then, so only
// the name is sure).
inline bool HoldsFileNamed(const QString& name)
{
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::Files | QDir::System)) {
        if (QFile::symLinkTarget(fds.filePath(fd)).endsWith(u'/' + name)) {
            return true;
        }
    }
    return false;
}

#endif
