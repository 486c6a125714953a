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
    const std::int64_t got = FStream.ReadAt(pos, dst, n);
    if (got < 0) {
        throw EReadError(FormatText(QStringLiteral("ファイル %s は読み込めません"), FStream.FileName()));
    }
    return got;
}
