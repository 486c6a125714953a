// TFileStream's part on POSIX systems: the descriptor, held with a flock until it is shared,
// and its reads by position. The rest of the stream is the same on every system (FileStream.cpp).
#ifndef _WIN32
#include "FileStream.h"
#include "NativeName.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// The open file: its descriptor, which the stream and the reads that still use it share.
// Closing it (when the last of them lets it go) also releases the flock.
class TSystemFile final : public TFileReader
{
public:
    explicit TSystemFile(int fd) : FHandle(fd) {}
    ~TSystemFile() override { ::close(FHandle); }
    TSystemFile(const TSystemFile&) = delete;
    TSystemFile& operator=(const TSystemFile&) = delete;
    int Handle() const noexcept { return FHandle; }
    // The lock belongs to the open file, which every duplicate of the descriptor sees at
    // once; a read running meanwhile does not mind.
    void Share() { ::flock(FHandle, LOCK_UN); }

    // By position, never through the descriptor's own offset: a read that hangs in the
    // system holds the offset's lock, which would hang every seek on the descriptor (and
    // on the other pane's duplicate of it). A file that cannot be read by position (some
    // /proc and FUSE files) is read in order instead; such files have no size, so they
    // are only ever read in order.
    std::int64_t ReadAt(std::int64_t pos, void* buffer, std::int64_t count) override
    {
        // A read that would end past the largest offset there is fails rather than finding
        // the end of the file: a stream may stand anywhere up to that offset.
        const std::int64_t room = std::numeric_limits<std::int64_t>::max() - pos;
        const auto want = static_cast<size_t>(std::min<std::int64_t>({count, room, 1 << 30}));
        for (;;) {
            const ssize_t n = FInOrder ? ::read(FHandle, buffer, want)
                                       : ::pread(FHandle, buffer, want, static_cast<off_t>(pos));
            if (n >= 0) {
                return n;
            }
            if (errno == ESPIPE && !FInOrder) {
                FInOrder = true;
            } else if (errno != EINTR) {
                return -1;
            }
        }
    }

private:
    const int FHandle;
    std::atomic<bool> FInOrder{false};
};

namespace {
std::int64_t SizeOf(const TSystemFile& file)
{
    // Block devices report no size through stat; their end is where a seek puts it. No
    // read uses the descriptor's offset, so moving it moves nothing.
    const off_t end = ::lseek(file.Handle(), 0, SEEK_END);
    return end < 0 ? -1 : static_cast<std::int64_t>(end);
}

std::int64_t Nanoseconds(const timespec& t)
{
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Whether `held` (a stream's open file, or nothing) is the file `st` describes.
bool Holds(const std::shared_ptr<TSystemFile>& held, const struct stat& st)
{
    struct stat h {};
    return held && ::fstat(held->Handle(), &h) == 0 && h.st_dev == st.st_dev &&
           h.st_ino == st.st_ino;
}
} // namespace

void TFileStream::Open(const TFileStream* heldBy)
{
    // The name's own bytes, also where they are not UTF-8 (kept as escapes in the string).
    const std::optional<QByteArray> native = NativeName(FFileName);
    if (!native) {
        RaiseOpenError(); // no bytes give this name, so no file has it
    }
    // What can only be read in order is refused by its name's state, without opening it:
    // an open, even one that does not wait, lets a FIFO's writer start, and the writer ends
    // as soon as that open is closed again, before whoever reads the FIFO in order is there;
    // opening a device may act on it.
    struct stat named {};
    if (::stat(native->constData(), &named) == 0 &&
        (S_ISFIFO(named.st_mode) || S_ISCHR(named.st_mode) || S_ISSOCK(named.st_mode))) {
        RaiseOpenError();
    }
    // O_NONBLOCK so that opening a FIFO without a writer returns at once (one put in the
    // name's place since): it is refused below, and the flag cleared for regular files.
    const int fd = ::open(native->constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        RaiseOpenError();
    }
    const auto fail = [&]() {
        ::close(fd);
        RaiseOpenError();
    };
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISBLK(st.st_mode))) {
        fail();
    }
    // The file `heldBy` has open is read through a duplicate of its descriptor: the same
    // open file, whose lock, held or released, is the one both see.
    if (heldBy != nullptr && Holds(heldBy->FFile, st)) {
        const int copy = ::fcntl(heldBy->FFile->Handle(), F_DUPFD_CLOEXEC, 0);
        if (copy < 0) {
            fail();
        }
        ::close(fd);
        FFile = std::make_shared<TSystemFile>(copy);
        FReader = FFile;
        return;
    }
    // Another holder of the lock is a load of the file (this program's, in this process or
    // another): refuse. A file system that cannot lock at all (some network mounts) is not
    // a reason to refuse the file.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && (errno == EWOULDBLOCK || errno == EINTR)) {
        fail();
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        fail();
    }
    FFile = std::make_shared<TSystemFile>(fd);
    FReader = FFile;
}

void TFileStream::Share()
{
    FFile->Share();
}

bool TFileStream::State(TFileState& state) const
{
    return SystemState(*FFile, state);
}

bool TFileStream::SystemState(const TSystemFile& file, TFileState& state)
{
    struct stat st {};
    if (::fstat(file.Handle(), &st) != 0) {
        return false;
    }
    state.Device = static_cast<std::uint64_t>(st.st_dev);
    state.File = static_cast<std::uint64_t>(st.st_ino);
    state.Size = static_cast<std::int64_t>(st.st_size);
    state.Modified = Nanoseconds(st.st_mtim);
    // Nobody can set it back: the system sets it to now on every change of the file,
    // a change of the modification time included.
    state.StatusChanged = Nanoseconds(st.st_ctim);
    state.Links = static_cast<std::uint64_t>(st.st_nlink);
    return true;
}

std::int32_t TFileStream::Write(const void* buffer, std::int32_t count)
{
    if (count <= 0) {
        return 0;
    }
    const ssize_t n =
        ::pwrite(FFile->Handle(), buffer, static_cast<size_t>(count), static_cast<off_t>(FNext));
    return n < 0 ? 0 : static_cast<std::int32_t>(n);
}

std::int64_t TFileStream::SystemSize() const
{
    return SizeOf(*FFile);
}

#endif // !_WIN32
