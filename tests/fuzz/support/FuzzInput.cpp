/*
 * Ends a fuzz run at the first property that does not hold, with the texts involved written to
 * stderr in plain ASCII.
 */
#include "support/FuzzInput.h"

#include <cstdio>
#include <cstdlib>

namespace kelda::fuzz {

namespace {

// Printable ASCII as it is, every other byte as \xHH.
std::string Visible(std::string_view text) {
  std::string shown;
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    // A backslash is escaped as well, as \x5C, so a typed \x41 can't pass for an escaped byte.
    if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
      shown += c;
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      shown += escaped;
    }
  }
  return shown;
}

}  // namespace

void Require(bool holds, std::string_view property, Shown shown) {
  if (holds) return;
  // A string_view need not end in a zero byte, so its length goes along as the precision.
  std::fprintf(stderr, "\nproperty failed: %.*s\n", static_cast<int>(property.size()), property.data());
  for (const auto& [name, text] : shown) {
    std::fprintf(stderr, "  %.*s: \"%s\"\n", static_cast<int>(name.size()), name.data(),
                 Visible(text).c_str());
  }
  std::abort();
}

}  // namespace kelda::fuzz
