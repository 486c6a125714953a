// TBufFileStream: a file stream with a read-ahead buffer.
//
// Turns many small requests into few large file reads: with a 16 KiB buffer and
// 16-byte requests the file is read once for every 1024 requests. Owns its buffer
// (BufSizeKB KiB, 0 to 255, uninitialised) and, through TFileStream, the file.
//
// Between operations 0 <= FBufPos <= FBufCount <= FBufSize, and the bytes from FBufPos
// to FBufCount are the file's next bytes after the logical position FPosition, which
// is 64-bit so that files past 2 GiB keep exact positions.
//
// Failures: a request larger than the buffer raises Exception and changes nothing; a
// failing file read raises EReadError (never a silent end of file) and a stop while a
// read waits raises EAbort, both leaving the stream as it was before the call; opening
// failures are TFileStream's.
#pragma once

#include "FileStream.h"

#include <cstdint>
#include <memory>

class TBufFileStream : public TFileStream
{
public:
    TBufFileStream(const QString& fileName, std::uint16_t mode, std::uint8_t bufSizeKB,
                   const TFileStream* heldBy = nullptr);
    ~TBufFileStream() override;

    // Copies up to count bytes from the logical position on; returns how many, 0 at
    // the end of the file. A negative count returns 0 and changes nothing.
    std::int32_t Read(void* buffer, std::int32_t count) override;
    // Read without the copy: `data` is set to the bytes in the stream's own buffer,
    // valid until the next call on the stream.
    std::int32_t ReadView(const std::uint8_t*& data, std::int32_t count);
    // Straight to the file at the handle's position; the buffer is left as it is.
    std::int32_t Write(const void* buffer, std::int32_t count) override;
    // Origin 1 counts from the logical position, not the handle's. Discards the
    // buffer and returns the new position; -1 when the system refuses, and then the
    // stream is unchanged.
    std::int64_t Seek(std::int64_t offset, std::uint16_t origin) override;

private:
    // Reads from the file into the buffer after its FBufCount valid bytes.
    void Fill();

    std::unique_ptr<std::uint8_t[]> FBuffer;
    std::int32_t FBufSize = 0;
    std::int32_t FBufPos = 0;
    std::int32_t FBufCount = 0;
    std::int64_t FPosition = 0;
};
