// TByteSource: the bytes of one side, read by position: what the aligner, the list of
// differences, its aligned view, the find and the offset listing read, whatever holds the
// bytes. Two kinds: a file read where it lies, checked against what its load read
// (TFileByteSource on a handle of its own, for a worker; TShownFileSource through the
// pane's own checked blocks, for the window's thread), and bytes held in memory
// (TMemoryByteSource: what a pane copied of a file that cannot be read by position, such
// as a size-0 file of /proc; an empty file).
//
// Contract:
// - Size() is the number of bytes and does not change while they are read.
// - ReadAt copies up to n bytes from pos into dst and returns how many it copied: fewer
//   only at the end of the data, 0 at or past it (or for n <= 0). A source over a file
//   raises an Exception with a message for the user when part of the range cannot be
//   given as loaded (EReadError, EFileChanged), so that a failing disk never looks like
//   a short file and a changed file never passes for the one loaded.
// - Read does the same without raising: the bytes copied, and how many from there on
//   cannot be given (0 when none), so that a reader can show them as unreadable.
// - Name() is the file's name (empty for bytes in memory); CheckUnchanged raises
//   EFileChanged when the file is seen to hold other bytes than those loaded.
// - Read from one thread at a time. A reader never keeps a pointer past its call.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

struct TByteRead
{
    std::int64_t Copied = 0;     // bytes copied from pos on
    std::int64_t Unreadable = 0; // bytes after them that cannot be given
};

class TByteSource
{
public:
    virtual ~TByteSource() = default;
    virtual std::int64_t Size() const = 0;
    // Copies up to n bytes from pos into dst; returns how many (fewer only at the end).
    virtual std::int64_t ReadAt(std::int64_t pos, std::uint8_t* dst, std::int64_t n) const = 0;
    // As ReadAt, never raising for bytes that cannot be given: it says how many those are.
    // (This form takes a range that cannot be read as unreadable whole; a source that can
    // tell where its bad part starts says so.)
    virtual TByteRead Read(std::int64_t pos, std::uint8_t* dst, std::int64_t n) const;
    virtual QString Name() const { return {}; }
    virtual void CheckUnchanged() const {}
};

// Bytes held in memory: those of a span that the caller keeps alive and unchanged, or
// those of a vector shared with the source.
class TMemoryByteSource final : public TByteSource
{
public:
    explicit TMemoryByteSource(std::span<const std::uint8_t> bytes) : FBytes(bytes) {}
    explicit TMemoryByteSource(std::shared_ptr<const std::vector<std::uint8_t>> bytes)
        : FOwner(std::move(bytes)), FBytes(*FOwner)
    {}

    std::int64_t Size() const override { return static_cast<std::int64_t>(FBytes.size()); }
    std::int64_t ReadAt(std::int64_t pos, std::uint8_t* dst, std::int64_t n) const override;
    TByteRead Read(std::int64_t pos, std::uint8_t* dst, std::int64_t n) const override
    {
        return {ReadAt(pos, dst, n), 0};
    }

private:
    std::shared_ptr<const std::vector<std::uint8_t>> FOwner;
    std::span<const std::uint8_t> FBytes;
};
