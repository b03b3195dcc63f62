/*
 * Splits text into fields in one forward pass, noting where each one stands. ReadFieldSpans does
 * the work, and both ReadFields forms go through it and keep only the texts. A comma leaves a
 * field owed and a line end does not, so blank lines vanish while a trailing comma still gives an
 * empty field.
 */
#include "platform/FieldReader.h"

#include "platform/TextRules.h"

namespace kelda {

namespace {

bool IsLineEnd(char c) { return c == CR || c == LF; }

// Steps over one line end at `i`: CR LF counts as one.
std::size_t SkipLineEnd(std::string_view text, std::size_t i) {
  // `i` must stand on a line end; the bound check covers a CR that is the text's last byte.
  if (text[i] == CR && i + 1 < text.size() && text[i + 1] == LF) return i + 2;
  return i + 1;
}

// The line that `offset` stands on, counted from 1.
std::size_t LineAt(std::string_view text, std::size_t offset) {
  std::size_t line = 1;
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
  std::vector<FieldSpan> spans = ReadFieldSpans(text, unclosedQuoteLine);
  std::vector<std::string> fields;
  fields.reserve(spans.size());
  for (FieldSpan& span : spans) fields.push_back(std::move(span.text));
  return fields;
}

std::vector<FieldSpan> ReadFieldSpans(std::string_view text, std::size_t& unclosedQuoteLine) {
  unclosedQuoteLine = 0;
  std::vector<FieldSpan> fields;
  std::size_t i = 0;
  bool afterComma = false;  // the last delimiter was a comma, so a field is owed
  // An owed field has no width: for "a," it begins and ends at 2.
  auto owed = [&](std::size_t at) { fields.push_back({std::string(), at, at}); };
  while (true) {
    while (i < text.size() && text[i] == ' ') ++i;
    if (i >= text.size()) {
      if (afterComma) owed(text.size());
      break;
    }
    if (IsLineEnd(text[i])) {
      if (afterComma) owed(i);
      afterComma = false;
      i = SkipLineEnd(text, i);
      continue;
    }

    std::size_t end;  // where the field's delimiter search starts
    if (text[i] == '"') {
      std::size_t close = text.find('"', i + 1);
      if (close == std::string_view::npos) {
        fields.push_back({std::string(text.substr(i + 1)), i, text.size()});
        unclosedQuoteLine = LineAt(text, i);
        break;
      }
      // The end is a placeholder until the delimiter is found below.
      fields.push_back({std::string(text.substr(i + 1, close - i - 1)), i, 0});
      end = close + 1;
    } else {
      end = i;
    }

    // Searching from past the closing quote keeps quoted commas out: in "a,b"x,c (quotes included)
    // the quote closes at 4 and the search from 5 stops at 6, so the span is 0 to 6 and x is
    // dropped.
    std::size_t delimiter = text.find_first_of(",\r\n", end);
    const std::size_t fieldEnd = delimiter == std::string_view::npos ? text.size() : delimiter;
    if (text[i] != '"') {
      fields.push_back({std::string(text.substr(i, fieldEnd - i)), i, fieldEnd});
    } else {
      fields.back().end = fieldEnd;
    }
    if (delimiter == std::string_view::npos) break;
    afterComma = text[delimiter] == ',';
    i = afterComma ? delimiter + 1 : SkipLineEnd(text, delimiter);
  }
  return fields;
}

}  // namespace kelda
