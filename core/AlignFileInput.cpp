#include "AlignFileInput.h"

#include "Exception.h"

TFileAlignInput::TFileAlignInput(const QString& fileName)
    : FStream(fileName, fmOpenReadExclusive), FSize(FStream.Size())
{}

std::int64_t TFileAlignInput::ReadAt(std::int64_t pos, std::uint8_t* dst, std::int64_t n) const
{
    if (n <= 0) {
        return 0;
    }
    const std::int64_t got = FStream.ReadAt(pos, dst, n);
    if (got < 0) {
        throw EReadError(FormatText(QStringLiteral("ファイル %s は読み込めません"), FStream.FileName()));
    }
    return got;
}
