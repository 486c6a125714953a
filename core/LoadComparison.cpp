/*
 * Turns the pieces of a load into one flag per block, which later lets a comparison skip what is
 * known to agree. Start arms the work; Loaded cuts each piece at block boundaries and compares it,
 * and CloseBlock stores each block's result. Finish must follow the last piece, since a partly
 * filled final block has no flag until then. AgreeingFrom does not look at the files itself, so
 * About has to be asked first.
 */
#include "LoadComparison.h"

#include "FileBytes.h"

#include <algorithm>
#include <cstring>

void TLoadComparison::Start(std::shared_ptr<TFileBytes> loading, std::shared_ptr<TFileBytes> other)
{
    Clear();
    // Held weakly: a file its pane lets go of can be freed, and About then fails to lock it.
    FLoading = loading;
    FOther = other;
    FActive = loading != nullptr && other != nullptr;
}

void TLoadComparison::Clear()
{
    FLoading.reset();
    FOther.reset();
    FAgrees.clear();
    FEnd = 0;
    FBlockOpen = -1;
    FBlockAgrees = false;
    FActive = false;
}

void TLoadComparison::CloseBlock()
{
    if (FBlockOpen < 0) {
        return;
    }
    // Keeps a flag's index equal to its block number; a block passed over counts as not agreeing.
    FAgrees.resize(static_cast<std::size_t>(FBlockOpen), false);
    FAgrees.push_back(FBlockAgrees);
    FBlockOpen = -1;
}

void TLoadComparison::Loaded(std::int64_t pos, const std::uint8_t* data, std::int64_t length)
{
    if (pos != FEnd) {
        FActive = false; // not the next bytes: nothing more can be said of this load
    }
    FEnd = pos + std::max<std::int64_t>(length, 0);
    const std::shared_ptr<TFileBytes> other = FActive ? FOther.lock() : nullptr;
    while (length > 0) {
        const std::int64_t block = pos >> TFileBytes::kBlockShift;
        if (block != FBlockOpen) {
            CloseBlock();
            FBlockOpen = block;
            FBlockAgrees = other != nullptr && FActive;
        }
        const std::int64_t blockEnd = (block + 1) << TFileBytes::kBlockShift;
        const std::int64_t n = std::min(length, blockEnd - pos);
        if (FBlockAgrees) {
            std::int64_t count = 0;
            const std::uint8_t* theirs = pos < other->Size() ? other->Bytes(pos, count) : nullptr;
            if (theirs == nullptr || count < n) {
                FBlockAgrees = false;
                // Past the other file's end only this block is lost; no bytes inside it means a
                // failed read, which ends the work.
                if (pos < other->Size() && theirs == nullptr) {
                    FActive = false; // a failed or late read: the comparison reads it itself
                }
            } else if (std::memcmp(theirs, data, static_cast<std::size_t>(n)) != 0) {
                FBlockAgrees = false;
            }
        }
        pos += n;
        data += n;
        length -= n;
        if (pos == blockEnd) {
            CloseBlock();
        }
    }
}

void TLoadComparison::Finish()
{
    CloseBlock();
    FActive = false;
}

bool TLoadComparison::About(const TFileBytes* a, const TFileBytes* b) const
{
    const std::shared_ptr<TFileBytes> loading = FLoading.lock();
    const std::shared_ptr<TFileBytes> other = FOther.lock();
    if (loading == nullptr || other == nullptr || a == nullptr || b == nullptr ||
        loading->Changed() || other->Changed()) {
        return false;
    }
    return (a == loading.get() && b == other.get()) || (a == other.get() && b == loading.get());
}

std::int64_t TLoadComparison::AgreeingFrom(std::int64_t pos) const
{
    const std::int64_t block = pos >> TFileBytes::kBlockShift;
    if (pos < 0 || pos >= FEnd || static_cast<std::size_t>(block) >= FAgrees.size() ||
        !FAgrees[static_cast<std::size_t>(block)]) {
        return 0;
    }
    // The last block may be short: with 64-byte blocks, FEnd 150 and pos 130, block 2 would end at
    // 192, so the result is 150 - 130 = 20.
    return std::min((block + 1) << TFileBytes::kBlockShift, FEnd) - pos;
}
