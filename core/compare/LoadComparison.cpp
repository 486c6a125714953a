/*
 * Records, for each block of a file being loaded, whether a second open file holds the same bytes.
 * Start arms it, Loaded takes the pieces in file order, and Finish closes a last partial block.
 * About then tells whether the result concerns a given pair, and AgreeingFrom reads the flags in
 * FAgrees. Once FActive falls, blocks opened later in that load count as not agreeing.
 */
#include "LoadComparison.h"

#include "BufStream.h"
#include "Exception.h"
#include "FileBytes.h"

#include <algorithm>
#include <cstring>

TLoadComparison::TLoadComparison() = default;
TLoadComparison::~TLoadComparison() = default;

void TLoadComparison::Start(std::shared_ptr<TFileBytes> loading, std::shared_ptr<TFileBytes> other)
{
    Clear();
    if (loading == nullptr || other == nullptr) {
        return;
    }
    FLoading = loading;
    FOther = other;
    FOtherSize = other->Size();
    FTheirStream = other->Stream().AnotherReader();
    // A read that keeps the load waiting past a paint's bound is not waited for: the
    // comparison reads that block itself, under its own dialog.
    FTheirStream->SetWaiting([this] { return std::chrono::steady_clock::now() < FDeadline; });
    // Set last, so that an exception above leaves the comparison off.
    FActive = true;
}

void TLoadComparison::Clear()
{
    FLoading.reset();
    FOther.reset();
    FTheirStream.reset(); // a read still waiting goes on alone, owning what it reads
    FOtherSize = 0;
    FAgrees.clear();
    FEnd = 0;
    FBlockOpen = -1;
    FBlockAgrees = false;
    FActive = false;
}

bool TLoadComparison::TheirsEqual(std::int64_t pos, const std::uint8_t* data, std::int64_t n)
{
    try {
        // The waiting callback reads this member, so each piece gets a fresh bound.
        FDeadline = std::chrono::steady_clock::now() + TFileBytes::kReadBound;
        bool equal = false;
        if (FTheirStream->Seek(pos, soFromBeginning) == pos &&
            FTheirStream->ReadEquals(data, static_cast<std::int32_t>(n), equal) == n) {
            return equal;
        }
    } catch (const Exception&) {
        // Late or failed: the comparison reads that file itself.
    }
    // A short seek or read ends here too, while a plain mismatch has returned above and leaves
    // later blocks comparable.
    FActive = false;
    FTheirStream.reset();
    return false;
}

void TLoadComparison::CloseBlock()
{
    if (FBlockOpen < 0) {
        return;
    }
    const std::int64_t start = FBlockOpen << TFileBytes::kBlockShift;
    // FEnd may already lie past this block, as Loaded moves it first; only the last block comes
    // out shorter.
    const std::int64_t length = std::min(TFileBytes::kBlockBytes, FEnd - start);
    const std::shared_ptr<TFileBytes> loading = FLoading.lock();
    const std::shared_ptr<TFileBytes> other = FOther.lock();
    const bool agrees = FBlockAgrees && loading != nullptr && other != nullptr &&
                        length == std::min(TFileBytes::kBlockBytes, FOtherSize - start) &&
                        loading->LoadedSum(FBlockOpen) == other->LoadedSum(FBlockOpen);
    // Makes the index equal the block number; blocks that were skipped count as not agreeing.
    FAgrees.resize(static_cast<std::size_t>(FBlockOpen), false);
    FAgrees.push_back(agrees);
    FBlockOpen = -1;
}

void TLoadComparison::Loaded(std::int64_t pos, const std::uint8_t* data, std::int64_t length)
{
    if (pos != FEnd) {
        FActive = false; // not the next bytes: nothing more can be said of this load
    }
    FEnd = pos + std::max<std::int64_t>(length, 0);
    while (length > 0) {
        const std::int64_t block = pos >> TFileBytes::kBlockShift;
        if (block != FBlockOpen) {
            CloseBlock();
            FBlockOpen = block;
            FBlockAgrees = FActive;
        }
        const std::int64_t blockEnd = (block + 1) << TFileBytes::kBlockShift;
        const std::int64_t n = std::min(length, blockEnd - pos);
        // After a mismatch the rest of the block is not read from the other file; the next block
        // seeks to its own place.
        if (FBlockAgrees) {
            FBlockAgrees = pos + n <= FOtherSize && TheirsEqual(pos, data, n);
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
    FTheirStream.reset();
}

bool TLoadComparison::About(const TFileBytes* a, const TFileBytes* b) const
{
    // A file object that is gone locks to null, so a new one at the same address is not taken for
    // it.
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
    // If the load ended 10 bytes into this block and pos is 4 bytes into it, the answer is 6.
    return std::min((block + 1) << TFileBytes::kBlockShift, FEnd) - pos;
}
