#include "AlignedBytes.h"

bool TAlignedBytes::Read(bool right, std::int64_t pos, std::int64_t count, std::uint8_t* dst) const
{
    const TByteSource* input = right ? FRight.get() : FLeft.get();
    if (count <= 0) {
        return true;
    }
    if (input == nullptr) {
        return false;
    }
    // A block the pane no longer holds as loaded shows as unread, not as an error box on
    // every paint.
    return input->Read(pos, dst, count).Copied == count;
}
