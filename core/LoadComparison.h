// TLoadComparison: the other pane's file compared with the one a load reads, block by
// block, as the load reads it.
//
// A load of a file read in place, while the other pane shows a file read in place, hands
// each piece it reads here while it is still in the processor's caches; the piece is
// compared with the other file's bytes at the same offsets, as that file was loaded (read
// through its checked blocks). A block of TFileBytes::kBlockBytes whose every byte agrees
// is known to agree; one that differs anywhere, or that the other file cannot give at
// once (a read that fails, or waits past the bound; the other file shorter), is not known
// and the comparison reads it as it always has. A wait or a failure on the other side
// ends the work for the rest of the load, so that a slow file costs the load at most one
// bounded wait.
//
// What it knows is about the two files' bytes as loaded, the objects that read them: a
// pane that let go of its file, or a file seen changed since, makes it know nothing.
// Single-threaded, like the panes whose files it reads.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class TFileBytes;

class TLoadComparison
{
public:
    // A new load of `loading` begins, with `other` the other pane's file (or none, or the
    // same object); what was known before is forgotten.
    void Start(std::shared_ptr<TFileBytes> loading, std::shared_ptr<TFileBytes> other);
    // The load read `length` bytes at `pos` of its file (in order, after those before).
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

    std::weak_ptr<TFileBytes> FLoading;
    std::weak_ptr<TFileBytes> FOther;
    std::vector<bool> FAgrees; // of every block closed
    std::int64_t FEnd = 0;     // bytes the load has read
    std::int64_t FBlockOpen = -1;
    bool FBlockAgrees = false;
    bool FActive = false;
};
