// TSequentialFile: a file that can only be read in order, from its start to its end: a
// pipe, a FIFO, a character device (/dev/null, a terminal). Such files have no size and no
// positions, so the file stream, which reads by position, refuses them.
//
// Contract:
// - Open opens such a file read-only by its full name (on Linux the name's own bytes, also
//   where they are not UTF-8: NativeName.h), or returns nullptr when the name cannot be
//   opened or names a file of another kind (a regular file, a block device, a folder: the
//   file stream's to open or refuse). Opening a FIFO waits for its writer, as any reader
//   of one does.
// - Read fills the request unless the file ends first: fewer bytes only at its end, then 0;
//   -1 when the system reports a failure.
// - Closed with the object. Not copyable; one thread at a time.
#pragma once

#include <QFile>
#include <QString>
#include <cstdint>
#include <memory>

class TSequentialFile
{
public:
    static std::unique_ptr<TSequentialFile> Open(const QString& name);

    std::int64_t Read(std::uint8_t* buffer, std::int64_t count);

private:
    TSequentialFile() = default;

    QFile FFile;
};
