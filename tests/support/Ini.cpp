/*
 * Edits ini texts held in memory and back-dates files on disk. IniWith rebuilds the text line by
 * line, and WithLineLog is two nested calls of it.
 */
#include "support/Ini.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <sstream>
#include <vector>

#include "platform/TextRules.h"

namespace kelda::test {

std::string IniWith(const std::string& section, const std::string& key, const char* value,
                    std::string ini) {
  std::istringstream in(ini);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);

  std::string current;
  // Set once the key is written or found, so a later duplicate in the section is dropped, not
  // written again.
  bool done = false;
  std::vector<std::string> out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string trimmed = Trim(lines[i]);
    if (!trimmed.empty() && trimmed.front() == '[') {
      // The section ends here without the key, so it is added just before the next header: setting
      // y to 2 in section A of "[A] x=1 [B]" puts y=2 after x=1.
      if (!done && value != nullptr && EqualsNoCase(current, section)) {
        out.push_back(key + "=" + value);
        done = true;
      }
      // For "[Logging]" the bracket is found at 8, so 7 characters are taken from position 1.
      current = trimmed.substr(1, trimmed.find(']') - 1);
    } else if (EqualsNoCase(current, section)) {
      std::size_t equals = trimmed.find('=');
      if (equals != std::string::npos && trimmed[0] != ';' && EqualsNoCase(Trim(trimmed.substr(0, equals)), key)) {
        if (value != nullptr && !done) out.push_back(key + "=" + value);
        done = true;
        continue;
      }
    }
    out.push_back(lines[i]);
  }
  if (!done && value != nullptr) {
    // The header is missing only if the text did not end inside the section.
    if (!EqualsNoCase(current, section)) out.push_back("[" + section + "]");
    out.push_back(key + "=" + value);
  }
  std::string text;
  for (const std::string& each : out) text += each + "\n";
  return text;
}

std::string WithLineLog(std::string ini) {
  return IniWith("Switches", "Logging", "1", IniWith("Logging", "Format", "Plain", std::move(ini)));
}

void AgeFile(const std::string& path) {
  const struct timespec longAgo[2] = {{1577836800, 0}, {1577836800, 0}};  // 2020-01-01
  ::utimensat(AT_FDCWD, path.c_str(), longAgo, 0);
}

}  // namespace kelda::test
