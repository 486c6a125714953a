// TDumpLoader: one file read into a pane as a hexadecimal dump, in steps that the caller
// runs between pumps of the event loop.
//
// The file is read once, in order, through its buffered stream, as reads of 16 bytes
// would read it: full lines many at a time, the dump's last line (and every line when
// the caller asks for one line at a time) as single reads of 16 bytes, never past what
// the stream's buffer holds, so that a read error part-way keeps the same lines either
// way. A file with a size (a regular file, a block device) is not copied: the pane keeps
// the open file and its lines are read from it later (TFileBytes). Anything else (a size-0
// file of /proc) is copied into the pane's memory as it is read.
//
// Errors are the stream's (EReadError), the pane's (EOutOfResources at its text limit)
// and std::bad_alloc; the lines appended before one stay. No GUI: the caller counts the
// progress from the lines that Run appended (16 bytes for every line, as the load's
// progress bar counts).
#pragma once

#include <cstdint>
#include <memory>

class TBufFileStream;
class TFileBytes;
class TLoadComparison;
class TPaneStore;

class TDumpLoader
{
public:
    // The stream's buffer: every read from the file is this large.
    static constexpr std::int32_t kBufferKB = 16;
    static constexpr std::int32_t kBufferBytes = kBufferKB * 1024;

    // Takes the open stream (of kBufferKB) and the side's pane, which the caller cleared.
    // With `compare`, a file read in place is compared with `other` (the other pane's
    // file, or none) as it is read (TLoadComparison); the caller keeps it until Finish.
    TDumpLoader(std::unique_ptr<TBufFileStream> stream, TPaneStore& store,
                TLoadComparison* compare = nullptr, std::shared_ptr<TFileBytes> other = nullptr);
    ~TDumpLoader();
    TDumpLoader(const TDumpLoader&) = delete;
    TDumpLoader& operator=(const TDumpLoader&) = delete;

    // Appends up to `most` lines (at least one), `lines` of them; true when the dump has
    // ended (its last line is appended).
    bool Run(std::int64_t most, std::int64_t& lines);
    // The load is over, whichever way: a file whose lines the pane reads stays open with
    // the pane, any other is closed now.
    void Finish();
    // Bytes read from the file so far.
    std::int64_t BytesRead() const noexcept { return FRead; }
    // Whether the pane reads its lines from the file rather than keeping them.
    bool ReadsInPlace() const noexcept { return FFile != nullptr; }

private:
    bool OneLine(std::int64_t& lines);
    bool Lines(std::int64_t most, std::int64_t& lines);
    bool LastLine(const std::uint8_t* bytes, std::int32_t n, std::int32_t counted);
    // The file read these bytes next: its block sums, and the comparison while they are hot.
    void Loaded(const std::uint8_t* data, std::int64_t n);

    std::unique_ptr<TBufFileStream> FOwned; // a stream copied into memory
    std::shared_ptr<TFileBytes> FFile;      // a file read in place
    TBufFileStream* FStream;
    TPaneStore& FStore;
    TLoadComparison* FCompare = nullptr;
    std::int64_t FRead = 0; // bytes taken from the stream
};
