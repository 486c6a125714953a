// TFileStream: a stream over one file opened read-only and shared with nobody.
//
// Contract:
// - The constructor opens an existing file by its full path or raises EFOpenError
//   "ファイル %s は開けません" with the name as given; on failure nothing stays open.
// - Only regular files and block devices open. Folders, FIFOs, sockets and character
//   devices are refused, and opening never blocks (a FIFO without a writer would).
// - "Shared with nobody": on Windows the share mode is 0; on Linux an exclusive,
//   non-blocking flock is taken, so a second open of the same file (from this or
//   another process using the same lock) is refused while the first one holds it.
// - Read fills the request completely unless the file ends first, and raises
//   EReadError "ファイル %s は読み込めません" when the system reports a failure: a
//   failing disk must never look like a short file.
// - A stream opened with another stream as `heldBy` shares that stream's handle when both
//   name the same file (however named), instead of being refused: the program may show
//   one file in both panes while it holds it shared with nobody else.
// - ReadAt reads by position without moving the stream, so a pane can read bytes it
//   showed before while the stream goes on reading in order.
// - Offsets and sizes are 64-bit. The stream owns its handle and closes it on
//   destruction. Not copyable; one thread at a time.
#pragma once

#include <QString>
#include <cstdint>

// The one open mode the program uses: an existing file, read only, shared with nobody.
inline constexpr std::uint16_t fmOpenReadExclusive = 0;

// Seek origins, as the stream family numbers them.
inline constexpr std::uint16_t soFromBeginning = 0;
inline constexpr std::uint16_t soFromCurrent = 1;
inline constexpr std::uint16_t soFromEnd = 2;

// What the system says of an open file: which file it is, how long and when it was last
// written. Two states differ when the file was written, truncated or grown.
struct TFileState
{
    std::uint64_t Device = 0;
    std::uint64_t File = 0;
    std::int64_t Size = 0;
    std::int64_t Modified = 0; // in the system's own unit
    friend bool operator==(const TFileState&, const TFileState&) = default;
};

class TFileStream
{
public:
    TFileStream(const QString& fileName, std::uint16_t mode);
    TFileStream(const QString& fileName, std::uint16_t mode, const TFileStream* heldBy);
    virtual ~TFileStream();
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    // Reads up to count bytes at the handle's position; fewer only at the end of the
    // file. A negative count reads nothing.
    virtual std::int32_t Read(void* buffer, std::int32_t count);
    // Writes at the handle's position; returns the bytes written, 0 on failure (the
    // handle is read-only, so this always fails for files this program opens).
    virtual std::int32_t Write(const void* buffer, std::int32_t count);
    // Moves the handle; returns the new position, or -1 when the system refuses
    // (a negative target, an unknown origin), in which case nothing moved.
    virtual std::int64_t Seek(std::int64_t offset, std::uint16_t origin);
    // The file's size, found without moving the handle for good.
    std::int64_t Size();
    // Up to count bytes at pos, without moving the stream; fewer only at the end of the
    // file, -1 when the system reports a failure.
    std::int64_t ReadAt(std::int64_t pos, void* buffer, std::int64_t count) const;
    // The open file's state now; false when the system cannot say.
    bool State(TFileState& state) const;

    const QString& FileName() const noexcept { return FFileName; }

protected:
    // The single system read: returns the bytes read (0 at the end of the file), or -1
    // on failure. Virtual so that tests can make a read fail.
    virtual std::int64_t SysRead(void* buffer, std::int64_t count);

private:
    [[noreturn]] void RaiseOpenError();
    void Open(const TFileStream* heldBy);

    QString FFileName;
#ifdef _WIN32
    void* FHandle = nullptr;
#else
    int FHandle = -1;
#endif
};
