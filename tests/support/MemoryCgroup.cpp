/*
 * Finds the memory cgroup this process is in, makes a child group below it and writes the limit
 * there. The constructor leaves either a directory in FDir or a reason in FWhy. Command() relies
 * on FDir, so check Dir() before using it; the programs it starts must have ended before the
 * object goes, as a group with processes in it cannot be removed.
 */
#include "MemoryCgroup.h"

#ifndef _WIN32

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <unistd.h>

TMemoryCgroup::TMemoryCgroup(std::int64_t limit)
{
    QFile table(QStringLiteral("/proc/self/cgroup"));
    if (!table.open(QIODevice::ReadOnly)) {
        FWhy = QStringLiteral("no /proc/self/cgroup");
        return;
    }
    QString v1;
    QString v2;
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> f = line.split(':');
        if (f.size() < 3) {
            continue;
        }
        // Cut from the whole line, not taken from f[2], since a path may itself hold colons:
        // "0::/a:b" gives 1 + 0 + 2 = 3, so "/a:b".
        const QString path = QString::fromUtf8(line.mid(f[0].size() + f[1].size() + 2));
        if (f[0] == "0" && f[1].isEmpty()) {
            v2 = QStringLiteral("/sys/fs/cgroup") + path;
        } else if (f[1].split(',').contains("memory")) {
            v1 = QStringLiteral("/sys/fs/cgroup/memory") + path;
        }
    }
    const QString name = QStringLiteral("/quorvel-memory-test-%1").arg(::getpid());
    QString limitFile;
    // A v2 hierarchy can be mounted without the memory controller, which then may be under v1.
    if (!v2.isEmpty() && QFile::exists(v2 + QStringLiteral("/memory.current"))) {
        FDir = v2 + name;
        limitFile = QStringLiteral("/memory.max");
    } else if (!v1.isEmpty() && QFile::exists(v1 + QStringLiteral("/memory.limit_in_bytes"))) {
        FDir = v1 + name;
        limitFile = QStringLiteral("/memory.limit_in_bytes");
    } else {
        FWhy = QStringLiteral("no memory cgroup controller is mounted for this process");
        return;
    }
    if (!QDir().mkdir(FDir)) {
        FWhy = QStringLiteral("cannot create ") + FDir + QStringLiteral(" (no permission?)");
        FDir.clear();
        return;
    }
    QFile max(FDir + limitFile);
    if (!max.open(QIODevice::WriteOnly) || max.write(QByteArray::number(limit)) <= 0) {
        FWhy = QStringLiteral("cannot set ") + max.fileName();
        max.close();
        // Clears FDir, so this failure too shows as an empty Dir().
        Remove();
    }
}

TMemoryCgroup::~TMemoryCgroup()
{
    Remove();
}

QStringList TMemoryCgroup::Command(const QString& program, const QStringList& args) const
{
    // After -c and its script, sh takes FDir as $0 and the rest as "$@", so no path or argument
    // needs quoting.
    return QStringList{QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                       QStringLiteral("echo $$ > \"$0/cgroup.procs\" && exec \"$@\""), FDir,
                       program} +
           args;
}

void TMemoryCgroup::Remove()
{
    if (!FDir.isEmpty()) {
        QDir().rmdir(FDir);
        FDir.clear();
    }
}

QProcessEnvironment TMemoryCgroup::Environment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Appended last to override an earlier quarantine size.
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS")) +
                           QStringLiteral(":quarantine_size_mb=1"));
    return environment;
}

#endif
