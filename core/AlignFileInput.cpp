#include "AlignFileInput.h"

#include "Exception.h"

TFileAlignInput::TFileAlignInput(const QString& fileName)
    : FStream(fileName, fmOpenReadExclusive), FSize(FStream.Size())
{}

std::int64_t TFileAlignInput::ReadAt(std::int64_t pos, std::uint8_t* dst, std::int64_t n) const
{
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
