// AskYesNo: a question to the user with the answers Yes and No, as a modal box in plain
// text (the question may carry a file name, which anyone can choose). The box goes
// through one replaceable function, so that tests answer it instead of blocking.
#pragma once

#include <QString>
#include <functional>

using TQuestionBox = std::function<bool(const QString& caption, const QString& text)>;

// True when the user answers Yes.
bool AskYesNo(const QString& caption, const QString& text);
// Replaces the box (nullptr restores the real one); returns the previous one.
TQuestionBox SetQuestionBox(TQuestionBox box);
