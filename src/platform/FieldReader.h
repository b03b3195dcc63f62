#pragma once
// The delimited-field reader: the comma-and-line-end field stream that
// trigger.txt, the startup sequence file and the TYPE command share.
//
//  - A field ends at a comma, at a line end (CR LF, a lone CR or a lone LF)
//    or at the end of the text.
//  - Blanks before a field are skipped.
//  - A field that begins with a double quote runs to the next double quote,
//    commas and line ends included; the quotes are not part of it, and the
//    text between the closing quote and the next delimiter is skipped. With
//    no closing quote the field runs to the end of the text. There is no
//    escape for a quote inside a field.
//  - A line end where a field would begin, with no comma before it on its
//    line, delimits nothing: blank lines give no field. After a comma a field
//    always follows, so "a," gives "a" and "".
//  - Fields are texts as written: trailing blanks stay, letter case stays,
//    numbers are not interpreted, and every other byte (NUL and binary bytes
//    included) belongs to its field.

#include <string>
#include <string_view>
#include <vector>

namespace kelda {

std::vector<std::string> ReadFields(std::string_view text);

// The same, also telling where a field opened with a double quote that no
// quote closes (it then runs to the end of the text): the line the quote
// stands on, counted from 1 with line ends as above; 0 when every quote
// closes.
std::vector<std::string> ReadFields(std::string_view text, std::size_t& unclosedQuoteLine);

// A field with where it stands in the text: from `begin` (its opening quote,
// when it has one) up to `end`, where its delimiter stands (or the text ends),
// so that a record can be replaced or taken out of the text it was read from.
struct FieldSpan {
  std::string text;
  std::size_t begin = 0;
  std::size_t end = 0;
};
std::vector<FieldSpan> ReadFieldSpans(std::string_view text, std::size_t& unclosedQuoteLine);

}  // namespace kelda
