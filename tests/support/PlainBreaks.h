// Text with every line break ("\r\n", "\n" or "\r") written as "\r\n": how the pane's
// reference models see inserted text. Shared by the tests and the fuzz harness.
#pragma once

#include <QString>
#include <string>

inline std::u16string PlainBreaks(const QString& text)
{
    std::u16string out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == u'\r' || c == u'\n') {
            out += u"\r\n";
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
                ++i;
            }
        } else {
            out += c;
        }
    }
    return out;
}
