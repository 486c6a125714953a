// TFileAlignInput: one file read by position for the aligner, over the program's own file
// stream (which opens, refuses what would block, and reads by position).
//
// Contract:
// - The constructor opens the file as the panes do (read-only, shared with nobody) or
//   raises EFOpenError "ファイル %s は開けません"; on failure nothing stays open.
// - Size() is the size found at opening. ReadAt reads by position without moving the
//   stream and raises EReadError "ファイル %s は読み込めません" when the system reports a
//   failure, so that a failing disk never looks like a short file.
// - Opened with `heldBy` (the stream a pane reads its file through), it reads that very
//   file through a handle of its own, which may go to another thread; when the name
//   now means another file (one renamed over it), it raises EFOpenError "ファイル %s は
//   読み込んだ後で変更されました".
// - One thread at a time. The windows hand the aligner inputs over the streams they hold.
#pragma once

#include "AlignInput.h"
#include "FileStream.h"

#include <QString>
#include <algorithm>

class TFileAlignInput final : public TAlignInput
{
public:
    explicit TFileAlignInput(const QString& fileName, const TFileStream* heldBy = nullptr);

    // Reads no further than `size` bytes (the part of the file that a pane loaded).
    void LimitTo(std::int64_t size) { FSize = std::min(FSize, size); }

    std::int64_t Size() const override { return FSize; }
    std::int64_t ReadAt(std::int64_t pos, std::uint8_t* dst, std::int64_t n) const override;

private:
    TFileStream FStream;
    std::int64_t FSize = 0;
};
