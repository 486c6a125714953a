// TDiffListSide: the bytes of one pane as the list of differences reads them: the file
// the pane reads in place, or the bytes the pane holds itself (a file that cannot be
// read by position).
//
// Taken from a pane on the window's thread (OfPane). OpenInput gives a reader of those
// bytes with reads of its own over the pane's open file, which may go to another thread
// (one reader to a thread); making it opens nothing and asks the system nothing, so it
// never waits for a mount that no longer answers. It keeps the pane's file open for as long as it
// lives, which must end before the pane lets go of the file, so that the file can be opened anew,
// shared with nobody. It gives out the bytes the pane loaded or none: each block is checked against
// the load's sum of it, and one that differs raises EFileChanged. ShownInput reads through the
// pane's own checked blocks, on the window's thread only, never waiting long for a hung file. A
// side itself keeps nothing open.
#pragma once

#include "ByteSource.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class TFileBytes;
class TPaneStore;

class TDiffListSide
{
public:
    // The pane's bytes; `which` ("左", "右") names the pane in messages. Raises Exception
    // when the pane's file has changed since its load, or when the pane holds edited
    // lines of a file it keeps in memory.
    static TDiffListSide OfPane(const TPaneStore& pane, const QString& which);
    // Whether the pane shows a loaded file at all.
    static bool Loaded(const TPaneStore& pane);

    std::int64_t Size() const { return FSize; }
    // Raises EFileChanged when the file is seen to hold other bytes than those loaded.
    void CheckUnchanged() const;
    std::unique_ptr<TByteSource> OpenInput() const;
    // For the window's thread: a read that fails (EReadError) where the pane's block is
    // unreadable or changed, or the pane has let go of the file.
    std::unique_ptr<TByteSource> ShownInput() const;

private:
    std::weak_ptr<TFileBytes> FFile;
    std::vector<std::uint64_t> FSums; // of the file's blocks as loaded
    std::shared_ptr<const std::vector<std::uint8_t>> FHeld;
    std::int64_t FSize = 0;
};
