// NameFromNative / NativeName: a file name as Linux holds it (bytes of any kind but 0)
// and as the program holds it (a QString), turned into each other without loss.
//
// The bytes are read as UTF-8. A byte that is not part of a well-formed UTF-8 sequence
// (a name made on a system that wrote Shift_JIS, say) becomes the lone surrogate
// U+DC00 + byte, in U+DC80–U+DCFF: well-formed UTF-8 never yields a lone surrogate, so
// the way back is exact. NativeName refuses a string that no bytes give (a lone
// surrogate outside that range), so that no other file is ever opened in its place.
//
// Windows names are UTF-16 and go to the system as they are; these two serve Linux.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <optional>

QString NameFromNative(QByteArrayView bytes);
std::optional<QByteArray> NativeName(QStringView name);

// Whether a string holds a byte that NameFromNative could not read as UTF-8.
bool HoldsEscapedBytes(QStringView name);
// The byte that a character of U+DC80–U+DCFF stands for, or -1 for any other.
int EscapedByte(char16_t c);
