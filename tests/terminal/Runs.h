#pragma once
// Styled runs in test failures, and a short way to write the expected ones.

#include <gtest/gtest.h>

#include <iomanip>
#include <ostream>
#include <string>
#include <string_view>

#include "terminal/ControlSequences.h"

namespace kelda {

inline void PrintTo(const StyledRun& run, std::ostream* os) {
  *os << '"' << run.text << "\" " << std::hex << std::setfill('0') << std::setw(6) << run.fore << " on "
      << std::setw(6) << run.back << std::dec << (run.bold ? " bold" : "") << (run.faint ? " faint" : "")
      << (run.italic ? " italic" : "") << (run.underline ? " underline" : "")
      << (run.strikethrough ? " strike" : "");
}

namespace test {

// A run with its flags as letters: b bold, f faint, i italic, u underline,
// s strikethrough.
inline StyledRun Styled(std::string_view text, Colour fore, Colour back, std::string_view flags = "") {
  StyledRun run{text, fore, back};
  run.bold = flags.find('b') != std::string_view::npos;
  run.faint = flags.find('f') != std::string_view::npos;
  run.italic = flags.find('i') != std::string_view::npos;
  run.underline = flags.find('u') != std::string_view::npos;
  run.strikethrough = flags.find('s') != std::string_view::npos;
  return run;
}

}  // namespace test
}  // namespace kelda
