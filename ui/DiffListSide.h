// TDiffListSide: the bytes of one pane as the list of differences reads them: the file
// the pane reads in place, or the bytes the pane holds itself (a file that cannot be
// read by position).
//
// Taken from a pane on the window's thread (OfPane). Inputs made from it read the bytes
// as the pane loaded them: OpenInput gives a reader with a handle of its own, which may
// go to a worker thread; ViewInput reads through the pane's own file and serves the
// window's thread only. Neither keeps the pane's file open past its own life, and a
// side keeps nothing open at all, so a file can be loaded anew while a side is kept.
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
    std::unique_ptr<TAlignInput> ViewInput() const;

private:
    std::weak_ptr<TFileBytes> FFile;
    std::shared_ptr<const std::vector<std::uint8_t>> FHeld;
    std::int64_t FSize = 0;
};
