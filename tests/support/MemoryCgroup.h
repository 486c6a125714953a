// TMemoryCgroup: a memory cgroup of its own below this process's (cgroup v2, or v1's
// memory controller), with a limit, removed with the object, for tests that run a program
// under a real memory limit. Linux only.
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <cstdint>

#ifndef _WIN32

class TMemoryCgroup
{
public:
    // Dir() is empty when the machine does not let the test make one; Why() then says why.
    explicit TMemoryCgroup(std::int64_t limit);
    ~TMemoryCgroup();
    TMemoryCgroup(const TMemoryCgroup&) = delete;
    TMemoryCgroup& operator=(const TMemoryCgroup&) = delete;

    const QString& Dir() const { return FDir; }
    const QString& Why() const { return FWhy; }

    // A command that runs `program` with `args` in the group: a shell joins it, then
    // becomes the program, so that all the program's memory is charged there. The first
    // element is the program to start, the rest its arguments.
    QStringList Command(const QString& program, const QStringList& args) const;

    // The environment for a program run in the group. A sanitizer build keeps what is
    // freed for a while (256 MiB by default) to catch a use after it: that hold, not the
    // program, would fill the group. Kept small here, the limit still meets the memory
    // that the program itself keeps. Other builds ignore the option.
    static QProcessEnvironment Environment();

private:
    void Remove();

    QString FDir;
    QString FWhy;
};

#endif
