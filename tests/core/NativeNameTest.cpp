// A file name's bytes survive the trip into a QString and back whatever they are, and a
// stream opens a file whose name is not UTF-8 by exactly those bytes.
#include "NativeName.h"
#include "Exception.h"
#include "FileStream.h"
#include "TestFiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <iterator>
#include <random>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

TEST(NativeName, EveryByteStringComesBackAsItWas)
{
    // UTF-8 pieces of every length, broken ones among them, and single bytes of any value.
    const QByteArray pieces[] = {
        "a",
        "/",
        "\xC3\xA9",
        "\xE6\x97\xA5",
        "\xF0\x9F\x98\x80",
        "\xC3",
        "\xE6\x97",
        "\xF0\x9F\x98",
        "\xED\xA0\x80",
        "\xC0\xAF",
        "\xF4\x90\x80\x80",
        "\x80",
        "\xFF",
        "\xFE",
        "\x83\x65",
        "\xEF\xBB\xBF", // U+FEFF, which Qt's decoders drop at the start
    };
    std::mt19937 random(20260214);
    for (int round = 0; round < 5000; ++round) {
        QByteArray bytes;
        const int count = static_cast<int>(random() % 8);
        for (int i = 0; i < count; ++i) {
            if (random() % 4 == 0) {
                bytes += static_cast<char>(random() % 255 + 1);
            } else {
                bytes += pieces[random() % std::size(pieces)];
            }
        }
        const QString name = NameFromNative(bytes);
        const std::optional<QByteArray> back = NativeName(name);
        ASSERT_TRUE(back.has_value()) << bytes.toHex().toStdString();
        ASSERT_EQ(*back, bytes) << bytes.toHex().toStdString();
        // Well-formed UTF-8 reads as itself, with nothing escaped.
        const QString utf8 = QString::fromUtf8(bytes);
        if (utf8.toUtf8() == bytes && !utf8.contains(QChar::ReplacementCharacter)) {
            ASSERT_EQ(name, utf8) << bytes.toHex().toStdString();
            ASSERT_FALSE(HoldsEscapedBytes(name));
        }
    }
    EXPECT_EQ(NameFromNative("bad\xFF\xFEutf8"),
              QStringLiteral("bad") + QChar(u'\xDCFF') + QChar(u'\xDCFE') + QStringLiteral("utf8"));
    EXPECT_EQ(NameFromNative("\xEF\xBB\xBF"
                             "a"),
              QStringLiteral("\uFEFFa"));
    // Surrogates encoded as UTF-8 are not UTF-8: each byte stands for itself.
    EXPECT_EQ(NameFromNative("\xED\xA0\x80"),
              QString(QChar(u'\xDCED')) + QChar(u'\xDCA0') + QChar(u'\xDC80'));
}

TEST(NativeName, AStringThatNoBytesGiveIsRefused)
{
    for (char16_t lone : {u'\xD800', u'\xDBFF', u'\xDC00', u'\xDC7F'}) {
        EXPECT_FALSE(NativeName(QStringLiteral("a") + QChar(lone) + QStringLiteral("b")))
            << int(lone);
    }
    EXPECT_EQ(NativeName(QStringLiteral("😀")), QByteArray("\xF0\x9F\x98\x80"));
}

#ifndef _WIN32 // Windows names are UTF-16 and go to the system as they are
TEST(NativeName, AStreamOpensAFileByTheBytesOfItsName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray bytes = dir.path().toUtf8() + "/bad\xFF\xFEutf8";
    WriteNativeFile(bytes, PatternBytes(40, 7));
    TFileStream stream(NameFromNative(bytes), fmOpenReadExclusive);
    EXPECT_EQ(stream.Size(), 40);
    QByteArray read(40, '\0');
    EXPECT_EQ(stream.Read(read.data(), 40), 40);
    EXPECT_EQ(read, PatternBytes(40, 7));
    ::unlink(bytes.constData()); // the temporary folder cannot remove what it cannot name

    // The same name read as text (U+FFFD for the bytes) names no file.
    const QString lossy = QString::fromUtf8(bytes);
    EXPECT_THROW(TFileStream(lossy, fmOpenReadExclusive), EFOpenError);
    // Nor does a name that no bytes give.
    EXPECT_THROW(
        TFileStream(dir.filePath(QStringLiteral("a")) + QChar(u'\xD800'), fmOpenReadExclusive),
        EFOpenError);
}
#endif

} // namespace
