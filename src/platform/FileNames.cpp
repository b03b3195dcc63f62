#include "platform/FileNames.h"

#include <filesystem>

#include "platform/TextRules.h"

namespace kelda {

std::string FindNameNoCase(const std::string& folder, std::string_view name) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path base(folder);
  if (fs::exists(base / name, error) && !fs::is_directory(base / name, error)) return std::string(name);
  for (const auto& entry : fs::directory_iterator(base, error)) {
    std::string found = entry.path().filename().string();
    if (EqualsNoCase(found, name) && !entry.is_directory(error)) return found;
  }
  return {};
}

}  // namespace kelda
