#pragma once
// The real desktop for benchmark programs, except that it never waits for a
// player: every box is answered at once and no other program is started. A
// program that ends while being measured spoils the figures, so it stops the
// benchmark loudly.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/QtDesktop.h"

namespace kelda::bench {

class BenchDesktop : public QtDesktop {
 public:
  explicit BenchDesktop(const char* program) : program_(program) {}

  MessageAnswer MessageBox(const std::string&, const std::string&, MessageButtons buttons,
                           MessageIcon) override {
    return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
  }
  std::string InputBox(const std::string&, const std::string&, const std::string&, bool) override {
    return {};
  }
  long StartProgram(const std::vector<std::string>&, int) override { return 0; }
  bool OpenDocument(const std::string&) override { return false; }
  [[noreturn]] void EndProgram(int exitCode) override {
    std::fprintf(stderr, "%s: the program ended (code %d)\n", program_, exitCode);
    std::exit(2);
  }

 private:
  const char* program_;
};

}  // namespace kelda::bench
