// TAlignedBytes: where the aligned dump takes its bytes from: readers of the window's
// thread over the two panes' bytes, as the list's own rows read them
// (TDiffListSide::ShownInput). Read is the one place the dump reaches the bytes, so that
// another way of reading them can take its place.
#pragma once

#include "ByteSource.h"

#include <cstdint>
#include <memory>

class TAlignedBytes
{
public:
    TAlignedBytes() = default;
    TAlignedBytes(std::shared_ptr<const TByteSource> left, std::shared_ptr<const TByteSource> right)
        : FLeft(std::move(left)), FRight(std::move(right))
    {}

    // Copies `count` bytes of one side (the right when `right`) from `pos` into `dst`;
    // false when they cannot all be read as the pane loaded them.
    bool Read(bool right, std::int64_t pos, std::int64_t count, std::uint8_t* dst) const;

private:
    std::shared_ptr<const TByteSource> FLeft;
    std::shared_ptr<const TByteSource> FRight;
};
