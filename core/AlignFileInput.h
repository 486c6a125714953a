// TFileAlignInput: one file read by position for the aligner.
//
// Contract:
// - The constructor opens an existing regular file (or block device) read-only or raises
//   EFOpenError "ファイル %s は開けません" with the name as given; on failure nothing stays
//   open. Opening never blocks: a FIFO, a folder or a character device is refused.
// - Size() is the size found at opening. ReadAt reads by position without moving any
//   shared file pointer and raises EReadError "ファイル %s は読み込めません" when the
//   system reports a failure, so that a failing disk never looks like a short file.
// - The object owns its handle and closes it on destruction. One thread at a time.
//   It takes no lock and shares reading with others; on Windows a file that another
//   handle holds shared with nobody cannot be opened here, so the windows hand the
//   aligner inputs over the handles they hold.
#pragma once

#include "AlignInput.h"

#include <QString>

class TFileAlignInput final : public TAlignInput
{
public:
    explicit TFileAlignInput(const QString& fileName);
    ~TFileAlignInput() override;
    TFileAlignInput(const TFileAlignInput&) = delete;
    TFileAlignInput& operator=(const TFileAlignInput&) = delete;

    std::int64_t Size() const override { return FSize; }
    std::int64_t ReadAt(std::int64_t pos, std::uint8_t* dst, std::int64_t n) const override;

private:
    // One system read at pos: the bytes read (0 at the end), or -1 on failure.
    std::int64_t SysReadAt(std::int64_t pos, std::uint8_t* dst, std::int64_t n) const;

    QString FFileName;
    std::int64_t FSize = 0;
#ifdef _WIN32
    void* FHandle = nullptr;
#else
    int FHandle = -1;
#endif
};
