// VisibleName: a name from outside (a file name) as the log and the labels show it.
//
// Its control characters become visible symbols, so that a name cannot break a log entry
// or a label into lines that the program did not write: U+0000–U+001F become the Unicode
// control pictures U+2400–U+241F, U+007F becomes U+2421, the line separator U+2028 becomes
// U+2424 (the symbol for newline) and the paragraph separator U+2029 becomes U+00B6 (the
// pilcrow). Every other character is kept. Only for showing: files are opened by their
// real names.
#pragma once

#include <QString>

QString VisibleName(const QString& name);
