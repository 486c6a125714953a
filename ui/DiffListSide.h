// TDiffListSide: the bytes of one pane as the list of differences reads them: the file
// the pane reads in place, or the bytes the pane holds itself (a file that cannot be
// read by position).
//
// Taken from a pane on the window's thread (OfPane). OpenInput gives a reader of those
// bytes with a handle of its own, which may go to another thread (one reader to a
// thread); it keeps the pane's file open for as long as it lives, which must end before
// the pane lets go of the file, so that the file can be opened anew, shared with nobody.
// A side itself keeps nothing open.
#pragma once

#include "AlignInput.h"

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
    // Raises Exception when the file no longer holds the bytes loaded.
    void CheckUnchanged() const;
    std::unique_ptr<TAlignInput> OpenInput() const;

private:
    std::weak_ptr<TFileBytes> FFile;
    std::shared_ptr<const std::vector<std::uint8_t>> FHeld;
    std::int64_t FSize = 0;
};
