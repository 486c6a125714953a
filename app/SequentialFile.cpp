#include "SequentialFile.h"

#ifndef _WIN32
#include "NativeName.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

std::unique_ptr<TSequentialFile> TSequentialFile::Open(const QString& name)
{
    std::unique_ptr<TSequentialFile> file(new TSequentialFile);
    // Unbuffered: the report reads in large blocks of its own.
    const QIODevice::OpenMode mode = QIODevice::ReadOnly | QIODevice::Unbuffered;
#ifdef _WIN32
    // Pipes and character devices (NUL, a console) are what the system cannot read by
    // position; the toolkit's file says which a handle is.
    file->FFile.setFileName(name);
    if (!file->FFile.open(mode) || !file->FFile.isSequential()) {
        return nullptr;
    }
#else
    const std::optional<QByteArray> native = NativeName(name);
    if (!native) {
        return nullptr;
    }
    const int fd = ::open(native->constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return nullptr;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISREG(st.st_mode) || S_ISBLK(st.st_mode) ||
        S_ISDIR(st.st_mode) || !file->FFile.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return nullptr;
    }
#endif
    return file;
}

std::int64_t TSequentialFile::Read(std::uint8_t* buffer, std::int64_t count)
{
    std::int64_t done = 0;
    while (done < count) {
        // A pipe gives what its writer has written so far: read on to the request or the end.
        const qint64 n = FFile.read(reinterpret_cast<char*>(buffer) + done, count - done);
        if (n < 0) {
            return -1;
        }
        if (n == 0) {
            break;
        }
        done += n;
    }
    return done;
}
