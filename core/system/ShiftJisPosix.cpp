/*
 * Both directions go through Qt's Shift_JIS converters, built anew in each call so no state
 * carries over; a Qt without that codec yields nothing, just as unconvertible input does.
 */
#ifndef _WIN32
#include "ShiftJis.h"

#include <QByteArrayView>
#include <QList>
#include <QStringDecoder>
#include <QStringEncoder>

std::optional<char32_t> ShiftJisCharacter(const std::uint8_t* bytes, int length)
{
    QStringDecoder decoder("Shift_JIS", QStringDecoder::Flag::Stateless);
    if (!decoder.isValid()) {
        return std::nullopt;
    }
    const QString decoded = decoder.decode(QByteArrayView(bytes, length));
    const QList<uint> points = decoded.toUcs4();
    // Counting code points refuses two bytes that are two characters: 0x41 0x42 decodes to "AB",
    // two points, while 0x82 0xA0 gives the single point U+3042.
    if (decoder.hasError() || points.size() != 1 || points[0] == 0xFFFD) {
        return std::nullopt;
    }
    return static_cast<char32_t>(points[0]);
}

std::optional<std::vector<std::uint8_t>> ShiftJisBytes(const QString& text)
{
    QStringEncoder encoder("Shift_JIS", QStringEncoder::Flag::Stateless);
    if (!encoder.isValid()) {
        return std::nullopt;
    }
    const QByteArray bytes = encoder.encode(text);
    if (encoder.hasError()) {
        return std::nullopt;
    }
    // A character without a Shift_JIS form must not pass as a replacement.
    QStringDecoder back("Shift_JIS", QStringDecoder::Flag::Stateless);
    // This also refuses a character whose bytes decode to a different one, though the encoder
    // reported no error.
    if (QString(back.decode(bytes)) != text) {
        return std::nullopt;
    }
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}
#endif
