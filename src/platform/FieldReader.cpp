/*
 * Splits a text into fields in one forward pass. Each turn of the loop skips blanks, takes at most
 * one field and steps past its delimiter, while afterComma tells the next turn whether an empty
 * field is owed. The shorter overload runs the same loop and drops the line number, which is
 * worked out only when a quote is left open.
 */
#include "platform/FieldReader.h"

#include "platform/TextRules.h"

namespace kelda {

namespace {

bool IsLineEnd(char c) { return c == CR || c == LF; }

// Steps over one line end at `i`: CR LF counts as one.
std::size_t SkipLineEnd(std::string_view text, std::size_t i) {
  if (text[i] == CR && i + 1 < text.size() && text[i + 1] == LF) return i + 2;
  return i + 1;
}

// The line that `offset` stands on, counted from 1.
std::size_t LineAt(std::string_view text, std::size_t offset) {
  std::size_t line = 1;
  // Walks from the start of the text, so line ends inside earlier quoted fields count too.
  for (std::size_t i = 0; i < offset;) {
    if (IsLineEnd(text[i])) {
      ++line;
      i = SkipLineEnd(text, i);
    } else {
      ++i;
    }
  }
  return line;
}

}  // namespace

std::vector<std::string> ReadFields(std::string_view text) {
  std::size_t unclosedQuoteLine = 0;
  return ReadFields(text, unclosedQuoteLine);
}

std::vector<std::string> ReadFields(std::string_view text, std::size_t& unclosedQuoteLine) {
  unclosedQuoteLine = 0;
  std::vector<std::string> fields;
  std::size_t i = 0;
  bool afterComma = false;  // the last delimiter was a comma, so a field is owed
  while (true) {
    while (i < text.size() && text[i] == ' ') ++i;
    if (i >= text.size()) {
      if (afterComma) fields.emplace_back();
      break;
    }
    if (IsLineEnd(text[i])) {
      if (afterComma) fields.emplace_back();
      // Cleared so that a blank line after this one adds nothing: "a,", an empty line and "b" give
      // "a", "" and "b".
      afterComma = false;
      i = SkipLineEnd(text, i);
      continue;
    }

    std::size_t end;  // where the field's delimiter search starts
    if (text[i] == '"') {
      std::size_t close = text.find('"', i + 1);
      if (close == std::string_view::npos) {
        fields.emplace_back(text.substr(i + 1));
        unclosedQuoteLine = LineAt(text, i);
        break;
      }
      fields.emplace_back(text.substr(i + 1, close - i - 1));
      end = close + 1;
    } else {
      end = i;
    }

    // In `"a"x,b` the quote closes at 2, the search starts at 3 and finds the comma at 4, so x is
    // dropped. An unquoted field may begin on its own delimiter and is then empty: "a,,b" gives
    // "a", "" and "b".
    std::size_t delimiter = text.find_first_of(",\r\n", end);
    if (text[i] != '"') {
      fields.emplace_back(text.substr(i, delimiter == std::string_view::npos ? std::string_view::npos
                                                                               : delimiter - i));
    }
    if (delimiter == std::string_view::npos) break;
    afterComma = text[delimiter] == ',';
    i = afterComma ? delimiter + 1 : SkipLineEnd(text, delimiter);
  }
  return fields;
}

}  // namespace kelda
