#pragma once
// What a text must be for kelda.ini to give it back exactly as typed (in a
// settings window, or as a variable's value). The file keeps at most 254 characters of a value,
// gives a value back without the blanks and tabs at its ends and without one
// pair of quotes around the whole of it, and turns CR, LF and NUL into
// blanks; and the program's texts are single bytes (Latin-1).

#include <QString>
#include <string>
#include <string_view>

#include "settings/Settings.h"

namespace kelda {

inline constexpr int kMaxStoredLength = static_cast<int>(kValueBufferSize) - 1;

// Whether kelda.ini can hold the text at all: Latin-1 only, no CR, LF or NUL,
// at most kMaxStoredLength characters.
bool FitsTheSettings(const QString& text);

// The value to write so that reading it back gives `text` exactly: the text
// itself, or the text in double quotes when the reader would otherwise trim
// its ends or take away quotes of its own.
std::string StoredForm(std::string_view text);

}  // namespace kelda
