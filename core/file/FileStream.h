// TFileStream: a stream over one file opened read-only, held by this stream alone while it
// loads and open to others once it is shared.
//
// What the system does lives in a file a system (system/FileStreamPosix.cpp,
// system/FileStreamWindows.cpp); a port provides the same in one of its own: the class
// TSystemFile (the open file, a TFileReader that reads by position) and the members Open,
// Share, State, Write and SystemSize. FileStream.cpp, the rest, is the same everywhere.
//
// Contract:
// - The constructor opens an existing file by its full path or raises EFOpenError
//   "ファイル %s は開けません" with the name as given; on failure nothing stays open.
// - Only regular files and block devices open. Folders, FIFOs, sockets and character
//   devices are refused, and opening never blocks (a FIFO without a writer would).
// - Held alone until it is shared: meanwhile another load of the file (this program's, in
//   this or another process) is refused. On Linux an exclusive, non-blocking flock stands
//   for that, which other programs need not heed. On Windows the share mode is 0, which
//   keeps every other opener out; a file that someone else already has open cannot be held
//   so, and is opened shared with them when they let others read it (a second run of the
//   program opening a file the window shows), and refused when they do not (a load of it
//   that is still reading).
// - Share, at the end of a load, opens the file to others for good: they may read it, and
//   write, rename or delete it (the pane notices a change by the file's state). On Linux
//   the flock is released; on Windows the file is opened anew by its handle, shared for
//   reading, writing and deleting, and the handle that kept others out is closed.
// - Read fills the request completely unless the file ends first, and raises
//   EReadError "ファイル %s は読み込めません" when the system reports a failure: a
//   failing disk must never look like a short file.
// - The file is read on threads of the stream's own (TReadLane), never on the caller's:
//   Read reads ahead in blocks of kAheadBytes, two at once on two threads (the system's
//   copy from its cache is the cost of a read, and it takes both), and waits for the
//   bytes it needs; when a
//   hook is set (SetWaiting) and they do not come at once, the hook runs while it waits,
//   and when the hook says stop, Read raises EAbort and leaves the read to finish alone.
//   ReadAt waits a bounded time and then says so (kReadStuck), or, given a hook, waits
//   until the read comes back while the hook runs and says kReadStuck only when the
//   hook says stop. A read that never returns
//   thus never holds the caller, and the stream may be destroyed while it waits: the read
//   owns the handle and the buffer it uses, and the file is closed when both the stream
//   and every read that still uses it are gone.
// - A stream opened with another stream as `heldBy` shares that stream's open file when
//   both name the same file (however named), instead of opening it again: the program may
//   show one file in both panes. Streams over one open file hold it together: alone until
//   one of them shares it, open to others from then on.
// - Every read is by position: the stream keeps its own position, so streams that share a
//   handle never move each other, and ReadAt never moves the stream.
// - Offsets and sizes are 64-bit. Not copyable; one thread at a time.
#pragma once

#include "ReadLane.h"

#include <QString>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

// The one open mode the program uses: an existing file, read only, held alone until shared.
inline constexpr std::uint16_t fmOpenReadExclusive = 0;

// Seek origins, as the stream family numbers them.
inline constexpr std::uint16_t soFromBeginning = 0;
inline constexpr std::uint16_t soFromCurrent = 1;
inline constexpr std::uint16_t soFromEnd = 2;

// What the system says of an open file: which file it is, how long, when it was last
// written and when its status last changed. The system sets the last one on every change
// of the file, one of its times included, so a file overwritten with other bytes of the
// same size and given back its modification time still shows the change there.
struct TFileState
{
    std::uint64_t Device = 0;
    std::uint64_t File = 0;
    std::int64_t Size = 0;
    std::int64_t Modified = 0;      // in the system's own unit
    std::int64_t StatusChanged = 0; // in the system's own unit
    std::uint64_t Links = 0;        // the names the file has

    // Whether nothing says that the file's bytes changed from one state to the other: the
    // same file, size and modification time, and the same status-change time unless the
    // number of its names changed too. A rename over the file or its deletion moves that
    // time and leaves the bytes an open handle reads as they were; a rename of the file
    // itself or a change of its permissions moves it too, and counts as a change.
    friend bool operator==(const TFileState& a, const TFileState& b)
    {
        return a.Device == b.Device && a.File == b.File && a.Size == b.Size &&
               a.Modified == b.Modified &&
               (a.StatusChanged == b.StatusChanged || a.Links != b.Links);
    }
};

class TSystemFile;

class TFileStream
{
public:
    // Read asks the system for this much at a time, ahead of what it was asked for.
    static constexpr std::int64_t kAheadBytes = std::int64_t{1} << 20;
    // What ReadAt returns for a read that did not come back within its bound.
    static constexpr std::int64_t kReadStuck = -2;

    TFileStream(const QString& fileName, std::uint16_t mode);
    TFileStream(const QString& fileName, std::uint16_t mode, const TFileStream* heldBy);
    virtual ~TFileStream();
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    // Reads up to count bytes at the stream's position; fewer only at the end of the
    // file. A negative count reads nothing. A stop from the waiting hook raises EAbort;
    // then, as after a failure, the position is where the call found it.
    virtual std::int32_t Read(void* buffer, std::int32_t count);
    // Reads the next `count` bytes as Read does (the same count, waits, stops and errors)
    // and says in `equal` whether those it read are the first of `expected`: compared
    // where the read ahead holds them, never copied.
    std::int32_t ReadEquals(const std::uint8_t* expected, std::int32_t count, bool& equal);
    // Writes at the stream's position; returns the bytes written, 0 on failure (the
    // handle is read-only, so this always fails for files this program opens).
    virtual std::int32_t Write(const void* buffer, std::int32_t count);
    // Moves the stream; returns the new position, or -1 (a negative target, an unknown
    // origin, an end the system cannot tell), in which case nothing moved.
    virtual std::int64_t Seek(std::int64_t offset, std::uint16_t origin);
    // The file's size; the position stays.
    std::int64_t Size();
    // Up to count bytes at pos into `buffer` (which holds count bytes), without moving the
    // stream; fewer only at the end of the file, -1 when the system reports a failure, and
    // kReadStuck when the read has not come back within `most`, or an earlier read of
    // this kind is still waiting. After kReadStuck the buffer belongs to the read until it
    // ends: the caller must let it go and use another.
    std::int64_t ReadAt(std::int64_t pos, const std::shared_ptr<std::uint8_t[]>& buffer,
                        std::int64_t count, std::chrono::milliseconds most) const;
    // The same, waiting until the read comes back, behind any earlier one still waiting:
    // `waiting` runs between slices of the wait, and false from it ends the wait with
    // kReadStuck.
    std::int64_t ReadAt(std::int64_t pos, const std::shared_ptr<std::uint8_t[]>& buffer,
                        std::int64_t count, const TWaitHook& waiting) const;
    // The open file's state now; false when the system cannot say.
    bool State(TFileState& state) const;
    // The same, asked on a thread of its own and waited for at most `most`: on a mount
    // that has stopped answering even the question of a file's size can wait for ever.
    // `late` says that the answer had not come (then false); the question goes on alone.
    bool StateWithin(TFileState& state, std::chrono::milliseconds most, bool& late) const;
    // Opens the file to others from now on, for every stream that shares it (see the
    // contract). On Windows a read that still uses the handle (one that hangs) keeps it:
    // the file then stays held alone.
    void Share();

    // What Read runs while it waits for bytes that did not come at once: false stops the
    // wait (EAbort). Without one, Read waits as long as the system does.
    void SetWaiting(TWaitHook hook) { FWaiting = std::move(hook); }

    // The reader that reads the file, and another in its place (tests make reads fail or
    // block with one that wraps it). Set before the first read.
    const std::shared_ptr<TFileReader>& Reader() const noexcept { return FReader; }
    void SetReader(std::shared_ptr<TFileReader> reader) { FReader = std::move(reader); }

    const QString& FileName() const noexcept { return FFileName; }

    // Another stream over this one's open file, at its start, with reads of its own (its
    // position, its reads ahead): nothing is opened, so making it never waits for the
    // system, and the file stays open while either stream lives.
    std::unique_ptr<TFileStream> AnotherReader() const;

private:
    TFileStream(const QString& fileName, std::shared_ptr<TSystemFile> file,
                std::shared_ptr<TFileReader> reader);
    [[noreturn]] void RaiseOpenError();
    // Read's walk over the read ahead: `take(bytes, n, done)` for each piece that has come.
    template <class TTake> std::int32_t Consume(std::int32_t count, const TTake& take);
    // The state of an open file, as the system gives it (each system's own).
    static bool SystemState(const TSystemFile& file, TFileState& state);
    void Open(const TFileStream* heldBy);
    // The size the system reports, -1 when it cannot say.
    std::int64_t SystemSize() const;
    // A read ahead and the lane that reads it.
    struct TAhead
    {
        std::shared_ptr<const TReadJob> Job;
        TReadLane* Lane = nullptr;
    };
    static constexpr std::size_t kAheadLanes = 2;
    // The read ahead that holds the byte at pos, started if none does.
    const TAhead& AheadAt(std::int64_t pos);
    TAhead StartAhead(std::int64_t pos);
    // Once the first read ahead is whole: the next ones started, one a lane.
    void ReadOnAhead();
    void LetGo(const TAhead& ahead);
    void DropAhead();
    TReadLane& AtLane() const;

    QString FFileName;
    std::shared_ptr<TSystemFile> FFile;                  // the handle, which reads share
    std::shared_ptr<TFileReader> FReader;                // FFile unless a test set another
    std::unique_ptr<TReadLane> FAheadLanes[kAheadLanes]; // Read's reads, by turns
    std::size_t FNextLane = 0;
    mutable std::unique_ptr<TReadLane> FAtLane;          // ReadAt's reads
    std::deque<TAhead> FAhead;                           // in file order
    std::vector<std::shared_ptr<std::uint8_t[]>> FSpare; // buffers no read holds
    std::int64_t FNext = 0;                              // where the next Read starts
    TWaitHook FWaiting;
};
