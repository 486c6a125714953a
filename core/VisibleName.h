// VisibleName: a name from outside (a file name) as the log, the labels and the error box
// show it: every character is there to be seen, and none of them acts on the text around.
//
// - A character that would not be seen or would act instead of showing becomes a mark
//   "⟦U+XXXX⟧" (upper-case hexadecimal, four digits at least; white square brackets, which
//   no ordinary name holds and which do not pass for parentheses): every control character
//   (so that a name cannot break a log entry, a label or a message into lines that the
//   program did not write), the line and paragraph separators, every format character
//   (bidirectional controls, zero-width characters, the soft hyphen, tags, ...) and every
//   other default-ignorable code point (variation selectors, fillers, ...), and a lone
//   surrogate. "⟦" itself becomes a mark too, so that every "⟦" shown begins a mark and no
//   name can pass for one. (The control pictures U+2400... would be shorter, but common
//   fonts have no glyphs for them, and a line break and a tab then show as the same box.)
// - On Linux, a byte that is not UTF-8 (NativeName.h) shows as "⟦FF⟧". A part of the path
//   (between two "/") whose bytes are Shift_JIS as written on Japanese Windows shows
//   decoded from Shift_JIS instead.
//
// Only for showing: files are opened by their real names.
#pragma once

#include <QString>

QString VisibleName(const QString& name);

// VisibleName set apart from the text around it, for text that a bidirectional layout
// arranges (a label, the error box), so that the program's own words keep their order
// whatever the name holds. A name with right-to-left letters or Arabic digits is put in
// a left-to-right isolate (U+2066 ... U+2069) that keeps them inside it; a path reads
// left to right whatever script its parts are in, so the isolate does not follow the
// name's first letter. Any other name can move nothing (VisibleName has left no control
// of the bidirectional algorithm in it) and is returned as VisibleName gives it.
QString IsolatedName(const QString& name);

// The character-by-character part of VisibleName alone, for a text that may hold a name
// somewhere (a message): nothing of it is decoded, and the program's own words, which
// hold none of these characters, stay as they are.
QString VisibleText(const QString& text);
