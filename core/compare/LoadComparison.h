// TLoadComparison: the other pane's file compared with the one a load reads, block by
// block, as the load reads it.
//
// A load of a file read in place, while the other pane shows a file read in place, hands
// each piece it reads here while it is still in the processor's caches; the piece is
// compared with the other file's bytes at the same offsets, read in order through a
// stream of its own over the other pane's open file (reading ahead, as a load does, and
// never in the way of that pane's paints). A block of TFileBytes::kBlockBytes is known to
// agree when every byte of it agrees and the checksum of the loaded block equals the
// other load's checksum of its block: the bytes read now are then those that the other
// pane loaded, as a pane's own read of the block would check. A block that differs
// anywhere, that the other file cannot give at once (a failed read, or one that waits
// past TFileBytes::kReadBound), or whose lengths differ, is not known, and the comparison
// reads it as it always has. A wait or a failure on the other side ends the work for the
// rest of the load, so that a slow or hung file costs the load at most one bounded wait.
//
// What it knows is about the two files' bytes as loaded, the objects that read them: a
// pane that let go of its file, or a file seen changed since, makes it know nothing.
// Single-threaded, like the panes whose files it reads.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

class TFileBytes;
class TFileStream;

class TLoadComparison
{
public:
    TLoadComparison();
    ~TLoadComparison();
    TLoadComparison(const TLoadComparison&) = delete;
    TLoadComparison& operator=(const TLoadComparison&) = delete;

    // A new load of `loading` begins, with `other` the other pane's file (or none, or one
    // of the same file); what was known before is forgotten.
    void Start(std::shared_ptr<TFileBytes> loading, std::shared_ptr<TFileBytes> other);
    // The load read `length` bytes at `pos` of its file (in order, after those before),
    // and told its TFileBytes of them.
    void Loaded(std::int64_t pos, const std::uint8_t* data, std::int64_t length);
    // The load is over, whichever way it ended.
    void Finish();
    // Forgets everything.
    void Clear();

    // Whether what is known is about these two files (in either order), neither of them
    // seen changed since.
    bool About(const TFileBytes* a, const TFileBytes* b) const;
    // How many bytes from `pos` to the end of its block both files are known to hold
    // alike: all of them, or 0 when nothing is known of that block.
    std::int64_t AgreeingFrom(std::int64_t pos) const;

private:
    void CloseBlock();
    // Whether the other file's `n` bytes at `pos` are `data`; false also when it cannot
    // give them within the bound (and then nothing more is read in this load).
    bool TheirsEqual(std::int64_t pos, const std::uint8_t* data, std::int64_t n);

    std::weak_ptr<TFileBytes> FLoading;
    std::weak_ptr<TFileBytes> FOther;
    std::unique_ptr<TFileStream> FTheirStream;
    std::chrono::steady_clock::time_point FDeadline;
    std::int64_t FOtherSize = 0; // bytes the other pane loaded
    std::vector<bool> FAgrees;   // of every block closed
    std::int64_t FEnd = 0;       // bytes the load has read
    std::int64_t FBlockOpen = -1;
    bool FBlockAgrees = false;
    bool FActive = false;
};
