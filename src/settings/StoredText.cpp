/*
 * Decides whether a text can be kept in the settings at all and, as a separate step that does not
 * repeat that check, wraps it in quotes where reading it back would change it.
 */
#include "settings/StoredText.h"

namespace kelda {

namespace {

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

}  // namespace

bool FitsTheSettings(const QString& text) {
  if (text.size() > kMaxStoredLength) return false;
  for (QChar c : text) {
    if (c.unicode() > 0xFF || c == QChar('\r') || c == QChar('\n') || c == QChar('\0')) return false;
  }
  return true;
}

std::string StoredForm(std::string_view text) {
  if (text.empty()) return {};
  bool trimmed = IsBlankOrTab(text.front()) || IsBlankOrTab(text.back());
  // A lone quote character is no pair and stays bare, while 'a' gets double quotes around its own.
  bool quoted = text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front();
  if (!trimmed && !quoted) return std::string(text);
  // The reader takes away exactly one pair of quotes, after trimming.
  std::string stored = "\"";
  stored.append(text);
  stored += '"';
  return stored;
}

}  // namespace kelda
