// The two sources over a file (ByteSource.h).
//
// TFileByteSource: one file read by position on a handle of its own, for a worker (the
// aligner, the list, the report), over the program's own file stream (which opens,
// refuses what would block, and reads by position).
//
// Contract:
// - The constructor opens the file as the panes do (read-only, shared with nobody) or
//   raises EFOpenError "ファイル %s は開けません"; on failure nothing stays open.
// - Size() is the size found at opening. ReadAt reads by position without moving the
//   stream and raises EReadError "ファイル %s は読み込めません" when the system reports a
//   failure, so that a failing disk never looks like a short file.
// - Opened with `heldBy` (the stream a pane reads its file through), it reads that very
//   file through a handle of its own, which may go to another thread; when the name
//   now means another file (one renamed over it), it raises EFileChanged.
// - Told what a pane's load read (ExpectLoaded), it gives out those bytes or nothing:
//   it reads whole blocks of TFileBytes::kBlockBytes, checks each against the load's sum
//   of it, and raises EFileChanged for a block that differs or that the file no longer
//   holds whole. A file written over with other bytes of the same size and its time put
//   back is thus never read as if it were the one loaded.
// - One thread at a time; it may be made on one thread, read on another and let go on
//   that one. The windows hand the aligner sources over the streams they hold.
//
// TShownFileSource: a pane's file through the pane's own checked blocks (TFileBytes::Bytes),
// on the window's thread only: it never waits longer than a pane's paint would for a hung
// file. Where a block is unreadable or changed, or the pane has let go of the file, ReadAt
// raises EReadError and Read says how many bytes from there cannot be given.
#pragma once

#include "ByteSource.h"
#include "Exception.h"
#include "FileStream.h"

#include <QString>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

class TFileBytes;

// The file no longer holds the bytes a pane loaded: "ファイル %s は読み込んだ後で変更され
// ました", with the file's name kept apart (Exception).
class EFileChanged : public Exception
{
public:
    explicit EFileChanged(const QString& fileName);
    const QString& FileName() const { return FFileName; }

private:
    QString FFileName;
};

class TFileByteSource final : public TByteSource
{
public:
    explicit TFileByteSource(const QString& fileName, const TFileStream* heldBy = nullptr);
    // The bytes a pane loaded from the file that `held` has open (TFileBytes::Stream),
    // read through another reader of that open file: nothing is opened or asked of the
    // system, so the window's thread may make it beside a mount that no longer answers.
    // Each block is checked against `blockSums`, as after ExpectLoaded.
    static std::unique_ptr<TFileByteSource> Beside(const TFileStream& held, std::int64_t size,
                                                   std::vector<std::uint64_t> blockSums);

    // Reads only the `size` bytes a pane loaded, each block checked against `blockSums`
    // (TFileBytes::BlockSums). Raises EFileChanged when the file is shorter now.
    void ExpectLoaded(std::int64_t size, std::vector<std::uint64_t> blockSums);

    std::int64_t Size() const override { return FSize; }
    std::int64_t ReadAt(std::int64_t pos, std::uint8_t* dst, std::int64_t n) const override;
    QString Name() const override { return FStream->FileName(); }
    // Told what a load read: the file still holds as many bytes (each block read is
    // checked against its sum anyway). For a worker: it asks the system, which may wait.
    void CheckUnchanged() const override;

    // Opens the file to others from now on (TFileStream::Share).
    void Share() { FStream->Share(); }
    // The stream it reads through: `heldBy` for another source over the same file.
    const TFileStream& Stream() const noexcept { return *FStream; }

private:
    explicit TFileByteSource(std::unique_ptr<TFileStream> stream) : FStream(std::move(stream)) {}

    // A block read and found as loaded.
    struct TBlock
    {
        std::int64_t Index = -1;
        std::vector<std::uint8_t> Bytes;
    };
    // Up to n bytes at pos as the system gives them; fewer only at the end of the file.
    std::int64_t ReadSystem(std::int64_t pos, std::uint8_t* dst, std::int64_t n) const;
    const TBlock& CheckedBlock(std::int64_t index) const;

    std::unique_ptr<TFileStream> FStream;
    std::int64_t FSize = 0;
    std::vector<std::uint64_t> FSums; // empty: nothing to check against
    // Two, so that a read across a block's end, and a window that walks back over one,
    // read each block once.
    mutable TBlock FBlocks[2];
    mutable std::size_t FOlder = 0;
};

class TShownFileSource final : public TByteSource
{
public:
    // The first `size` bytes of the pane's file.
    TShownFileSource(std::weak_ptr<TFileBytes> file, std::int64_t size);

    std::int64_t Size() const override { return FSize; }
    std::int64_t ReadAt(std::int64_t pos, std::uint8_t* dst, std::int64_t n) const override;
    TByteRead Read(std::int64_t pos, std::uint8_t* dst, std::int64_t n) const override;
    QString Name() const override;
    // Asks the file's state within the panes' bound (TFileBytes::Recheck).
    void CheckUnchanged() const override;

private:
    std::weak_ptr<TFileBytes> FFile;
    std::int64_t FSize;
};
