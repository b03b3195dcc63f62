// The delimited-field reader, two ways. Records written out as trigger.txt
// holds them (each field quoted where it must be, records ended by CR LF, LF
// or CR, the last one perhaps by the end of the text) read back as the very
// fields written. And any text at all gives fields that each stand in the
// text as they are.
//
// Input: the fields, separated by byte 0x1F, records by 0x1E.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FieldReader.h"
#include "support/FuzzInput.h"

using kelda::fuzz::Require;

namespace {

std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t at = text.find(separator); at != std::string_view::npos; at = text.find(separator, start)) {
    parts.emplace_back(text.substr(start, at - start));
    start = at + 1;
  }
  parts.emplace_back(text.substr(start));
  return parts;
}

// A field as written into the file: bare where the reader takes it back as
// it is, quoted otherwise. A quoted field has no escape for a quote, so
// quotes are dropped from a field that must be quoted.
std::string Written(std::string& field) {
  bool bare = !field.empty() && field.front() != ' ' && field.front() != '"' &&
              field.find_first_of(",\r\n") == std::string::npos;
  if (bare) return field;
  std::erase(field, '"');
  return "\"" + field + "\"";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string raw(reinterpret_cast<const char*>(data), size);

  for (const std::string& field : kelda::ReadFields(raw)) {
    Require(raw.find(field) != std::string::npos, "every field stands in the text",
            {{"text", raw}, {"field", field}});
  }

  static const char* const kLineEnds[] = {"\r\n", "\n", "\r"};
  std::string file;
  std::vector<std::string> expected;
  std::vector<std::string> records = Split(raw, '\x1E');
  for (std::size_t r = 0; r < records.size(); ++r) {
    std::vector<std::string> fields = Split(records[r], '\x1F');
    for (std::size_t f = 0; f < fields.size(); ++f) {
      if (f > 0) file += ',';
      file += Written(fields[f]);
      expected.push_back(fields[f]);
    }
    if (r + 1 < records.size() || records[r].size() % 2 == 1) file += kLineEnds[r % 3];
  }
  std::vector<std::string> read = kelda::ReadFields(file);
  Require(read == expected, "written records read back as their fields", {{"file", file}});
  return 0;
}
