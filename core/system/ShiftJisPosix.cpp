#ifndef _WIN32
#include "ShiftJis.h"

#include <QByteArrayView>
#include <QList>
#include <QStringDecoder>

std::optional<char32_t> ShiftJisCharacter(const std::uint8_t* bytes, int length)
{
    QStringDecoder decoder("Shift_JIS", QStringDecoder::Flag::Stateless);
    if (!decoder.isValid()) {
        return std::nullopt;
    }
    const QString decoded = decoder.decode(QByteArrayView(bytes, length));
    const QList<uint> points = decoded.toUcs4();
    if (decoder.hasError() || points.size() != 1 || points[0] == 0xFFFD) {
        return std::nullopt;
    }
    return static_cast<char32_t>(points[0]);
}
#endif
