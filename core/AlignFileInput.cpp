#include "AlignFileInput.h"

#include "Exception.h"

TFileAlignInput::TFileAlignInput(const QString& fileName, const TFileStream* heldBy)
    : FStream(fileName, fmOpenReadExclusive, heldBy), FSize(FStream.Size())
{
    if (heldBy == nullptr) {
        return;
    }
    TFileState mine;
    TFileState held;
    if (!FStream.State(mine) || !heldBy->State(held) || mine.Device != held.Device ||
        mine.File != held.File) {
        throw EFOpenError(QStringLiteral("ファイル %s は読み込んだ後で変更されました"), fileName);
    }
}

std::int64_t TFileAlignInput::ReadAt(std::int64_t pos, std::uint8_t* dst, std::int64_t n) const
{
    n = std::min(n, FSize - pos);
    if (n <= 0 || pos < 0) {
        return 0;
    }
    // The aligner runs on a thread of its own, so it reads straight through the stream's
    // reader and may wait there; the system may give fewer bytes than asked before the end.
    std::int64_t got = 0;
    while (got < n) {
        const std::int64_t part = FStream.Reader()->ReadAt(pos + got, dst + got, n - got);
        if (part < 0) {
            throw EReadError(
                FormatText(QStringLiteral("ファイル %s は読み込めません"), FStream.FileName()));
        }
        if (part == 0) {
            break;
        }
        got += part;
    }
    return got;
}
