#include "AlignedBytes.h"

#include "Exception.h"

bool TAlignedBytes::Read(bool right, std::int64_t pos, std::int64_t count, std::uint8_t* dst) const
{
    const TAlignInput* input = right ? FRight.get() : FLeft.get();
    if (count <= 0) {
        return true;
    }
    if (input == nullptr) {
        return false;
    }
    try {
        return input->ReadAt(pos, dst, count) == count;
    } catch (const Exception&) {
        // A block the pane no longer holds as loaded shows as unread, not as an error box
        // on every paint.
        return false;
    }
}
