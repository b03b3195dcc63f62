// Word references against their rule, word by word: the command is cut at
// single blanks into at most 255 words; a word that begins with the doubled
// sub character loses one of them; a word that begins with one is a
// reference: a number N (rounded halves to even) in 1..255 quotes word N of
// the last game line, exactly "0" quotes its first word, another number
// stays as written, and anything else names a variable (a function key, the
// time, the date, the target, or a user variable, empty when it has no
// value); a reference then loses one CR or LF at each end. The words are
// joined by single blanks and the leading blanks dropped.
//
// Input: the sub character, the last game line, two user variables (name and
// value each), then the command.
//
// The session keeps only the line's text and cuts it into words when a
// reference first reads one: its words are those of the rule, also when
// the line replaced one whose words were never read, and when it is itself
// replaced after its words were read.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "session/Session.h"
#include "command/WordRefs.h"
#include "platform/TextRules.h"
#include "settings/Settings.h"
#include "support/FuzzInput.h"
#include "support/FuzzProgram.h"
#include "support/WordRule.h"

using kelda::fuzz::Require;

namespace {

std::string TwoDigits(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

// A variable as the table of variables gives it.
std::string Variable(kelda::Session& session, const std::string& name) {
  const std::string upper = kelda::ToUpper(name);
  for (int key = 1; key <= 16; ++key) {
    if (upper == "F" + std::to_string(key)) return kelda::ReadSetting(session.settings, "FunctionKeys", upper);
  }
  const std::tm now = session.desktop.LocalTime();
  if (upper == "TIME") return TwoDigits(now.tm_hour) + ":" + TwoDigits(now.tm_min) + ":" + TwoDigits(now.tm_sec);
  if (upper == "DATE") {
    return TwoDigits(now.tm_mon + 1) + "-" + TwoDigits(now.tm_mday) + "-" + std::to_string(now.tm_year + 1900);
  }
  if (upper == "TARGET") return kelda::LookupVariable(session, name);
  const std::string value = kelda::ReadSetting(session.settings, "Variables", name);
  return kelda::ToUpper(kelda::Trim(value)) == "NO DEFAULT" ? std::string() : value;
}

std::string Expanded(kelda::Session& session, const std::string& command, char sub,
                     const std::vector<std::string>& lineWords) {
  auto lineWord = [&](std::size_t slot) { return slot < lineWords.size() ? lineWords[slot] : std::string(); };
  std::vector<std::string> words = kelda::fuzz::WordsByTheRule(command);
  for (std::string& word : words) {
    if (word.size() >= 2 && word[0] == sub && word[1] == sub) {
      word.erase(0, 1);
      continue;
    }
    if (word.empty() || word[0] != sub) continue;
    const std::string reference = word.substr(1);
    const double number = kelda::RoundHalfEven(kelda::LeadingNumber(reference));
    if (number != 0) {
      if (std::isfinite(number) && number >= 1 && number <= 255) {
        word = lineWord(static_cast<std::size_t>(number));
      }
    } else if (reference == "0") {
      word = lineWord(0);
    } else {
      word = Variable(session, reference);
    }
    if (!word.empty() && (word.front() == '\r' || word.front() == '\n')) word.erase(0, 1);
    if (!word.empty() && (word.back() == '\r' || word.back() == '\n')) word.pop_back();
  }
  return kelda::fuzz::JoinedByTheRule(words);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kelda::fuzz::FuzzProgram& program = kelda::fuzz::StartedProgram();
  program.Reset();
  kelda::Session& session = *program.session;
  kelda::fuzz::FuzzInput input(data, size);

  const char sub = static_cast<char>(input.Byte());
  session.state.commandLine.incomingSubChar = std::string(1, sub);
  session.state.commandLine.incomingSubCharPair = std::string(2, sub);

  const std::string line = input.Text();
  for (int variable = 0; variable < 2; ++variable) {
    const std::string name = input.Text();
    const std::string value = input.Text();
    if (!name.empty()) kelda::WriteSetting(session.settings, "Variables", name, value);
  }
  const std::string command = input.Rest();

  // The words of the last game line fill slots 0 to 254; the line before
  // it (the command's text) was never read.
  kelda::SplitWords(session, command);
  kelda::SplitWords(session, line);
  const std::string expected = Expanded(session, command, sub, kelda::fuzz::WordsByTheRule(line));
  const std::string result = kelda::ExpandWordRefs(session, command);
  Require(result == expected, "references are replaced by their rule",
          {{"line", line}, {"command", command}, {"result", result}, {"expected", expected}});

  // A line read, then replaced: every slot holds the new line's word, read
  // from the last slot down so that the first read is past its words.
  kelda::SplitWords(session, command);
  const std::vector<std::string> commandWords = kelda::fuzz::WordsByTheRule(command);
  const kelda::LineWords& words = session.state.words.lineWords;
  for (std::size_t slot = kelda::kLineWordSlots; slot-- > 0;) {
    const std::string want = slot < commandWords.size() ? commandWords[slot] : std::string();
    Require(words.Word(slot) == want, "a replaced line's words are the new line's",
            {{"line", command}, {"slot", std::to_string(slot)}, {"word", std::string(words.Word(slot))}, {"expected", want}});
  }
  Require(words.Count() == commandWords.size(), "a line has the rule's number of words", {{"line", command}});
  return 0;
}
