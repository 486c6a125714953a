#include "BufStream.h"

#include "Exception.h"

#include <algorithm>
#include <cstring>
#include <limits>

TBufFileStream::TBufFileStream(const QString& fileName, std::uint16_t mode,
                               std::uint8_t bufSizeKB, const TFileStream* heldBy)
    : TFileStream(fileName, mode, heldBy), FBufSize(static_cast<std::int32_t>(bufSizeKB) << 10)
{
    // for-overwrite: the buffer's contents are never read before a fill writes them.
    if (FBufSize > 0) {
        FBuffer = std::make_unique_for_overwrite<std::uint8_t[]>(FBufSize);
    }
}

TBufFileStream::~TBufFileStream() = default;

void TBufFileStream::Fill()
{
    FBufCount += TFileStream::Read(FBuffer.get() + FBufCount, FBufSize - FBufCount);
}

std::int32_t TBufFileStream::Read(void* buffer, std::int32_t count)
{
    const std::uint8_t* data = nullptr;
    const std::int32_t n = ReadView(data, count);
    if (n > 0) {
        std::memcpy(buffer, data, static_cast<size_t>(n));
    }
    return n;
}

std::int32_t TBufFileStream::ReadView(const std::uint8_t*& data, std::int32_t count)
{
    if (count > FBufSize) {
        throw Exception(QStringLiteral("バッファの大きさを越えています。"));
    }
    if (count <= 0) {
        return 0;
    }
    if (FBufCount == 0) {
        Fill();
        if (FBufCount == 0) {
            return 0;
        }
    } else if (FBufCount - FBufPos < count) {
        // Keep the unread tail and read after it. The state is consistent before the
        // file read, so a read error leaves a stream that still delivers the tail.
        const std::int32_t left = FBufCount - FBufPos;
        std::memmove(FBuffer.get(), FBuffer.get() + FBufPos, static_cast<size_t>(left));
        FBufPos = 0;
        FBufCount = left;
        Fill();
        if (FBufCount == 0) {
            return 0;
        }
    }
    const std::int32_t n = std::min(count, FBufCount - FBufPos);
    data = FBuffer.get() + FBufPos;
    FBufPos += n;
    FPosition += n;
    return n;
}

std::int32_t TBufFileStream::Write(const void* buffer, std::int32_t count)
{
    return TFileStream::Write(buffer, count);
}

std::int64_t TBufFileStream::Seek(std::int64_t offset, std::uint16_t origin)
{
    std::int64_t result = 0;
    if (origin == soFromCurrent) {
        // The handle runs ahead of the logical position by the buffered bytes.
        constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
        constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
        if ((offset > 0 && FPosition > kMax - offset) || (offset < 0 && FPosition < kMin - offset)) {
            return -1;
        }
        result = TFileStream::Seek(FPosition + offset, soFromBeginning);
    } else {
        result = TFileStream::Seek(offset, origin);
    }
    if (result < 0) {
        return -1;
    }
    FBufPos = 0;
    FBufCount = 0;
    FPosition = result;
    return result;
}
