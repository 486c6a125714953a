// The bytes of one side of an alignment, read by position.
//
// Contract:
// - Size() is the number of bytes and does not change while an alignment reads them.
// - ReadAt copies up to n bytes from pos into dst and returns how many it copied: fewer
//   only at the end of the data, 0 at or past it (or for n <= 0). An implementation over
//   a file may throw (an Exception with a message for the user) when the system fails.
// - Read from one thread at a time (the aligner's worker). The aligner never keeps a
//   pointer past its call; the caller owns the object and keeps it alive that long.
#pragma once

#include <cstdint>
#include <span>

class TAlignInput
{
public:
    virtual ~TAlignInput() = default;
    virtual std::int64_t Size() const = 0;
    // Copies up to n bytes from pos into dst; returns how many (fewer only at the end).
    virtual std::int64_t ReadAt(std::int64_t pos, std::uint8_t* dst, std::int64_t n) const = 0;
};

// Bytes held by the caller, which keeps them alive and unchanged while they are read.
class TMemoryAlignInput final : public TAlignInput
{
public:
    explicit TMemoryAlignInput(std::span<const std::uint8_t> bytes) : FBytes(bytes) {}

    std::int64_t Size() const override { return static_cast<std::int64_t>(FBytes.size()); }
    std::int64_t ReadAt(std::int64_t pos, std::uint8_t* dst, std::int64_t n) const override;

private:
    std::span<const std::uint8_t> FBytes;
};
