#include "flow/ScriptPatterns.h"

#include <cctype>

#include "platform/TextRules.h"

namespace kelda {

namespace {

// Steps of backtracking one match may take: patterns players write take a
// few hundred on the longest game lines, and a stopped match costs about a
// tenth of a millisecond.
constexpr int kMatchLimit = 100000;

// Lines are bytes, one character each: offsets in the decoded line are the
// line's own, and captures come back byte for byte.
QString Decoded(std::string_view line) {
  return QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size()));
}

std::string Bytes(QStringView text) { return text.toLatin1().toStdString(); }

// The plain text an expression's every match begins with: its first
// characters up to the first that means more than itself. Nothing for an
// expression with an alternative anywhere, and the last character is left
// out when a count follows it ("ab?" requires only "a").
std::string LeadingText(std::string_view expression) {
  if (expression.find('|') != std::string_view::npos) return {};
  std::size_t at = !expression.empty() && expression.front() == '^' ? 1 : 0;
  std::string text;
  for (; at < expression.size(); ++at) {
    const unsigned char c = static_cast<unsigned char>(expression[at]);
    if (!(std::isalnum(c) || c == ' ' || c == ',' || c == ':' || c == '\'' || c == '"' || c == '-') || c >= 128) break;
    text += static_cast<char>(c);
  }
  if (at < expression.size() && !text.empty() && std::string_view("?*{").find(expression[at]) != std::string_view::npos) {
    text.pop_back();
  }
  return ToUpper(text);
}

}  // namespace

const QString& MatchedLine::Decoded() {
  if (!isDecoded_) {
    decoded_ = QString::fromLatin1(bytes_.data(), static_cast<qsizetype>(bytes_.size()));
    isDecoded_ = true;
  }
  return decoded_;
}

Refusal ReadScriptPattern(std::string_view written, ScriptPattern& pattern) {
  pattern = {};
  const bool slashed = written.size() >= 2 && written.front() == '/';
  const std::size_t close = slashed ? written.rfind('/') : std::string_view::npos;
  const std::string_view flags = close == std::string_view::npos ? std::string_view() : written.substr(close + 1);
  const bool expression = slashed && close > 1 && (flags.empty() || flags == "c");
  if (!expression) {
    // An empty phrase matches every line, as in the trigger table.
    pattern.phrase = ToUpper(written);
    return std::nullopt;
  }
  QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
  if (flags.empty()) options |= QRegularExpression::CaseInsensitiveOption;
  const QString limit = QStringLiteral("(*LIMIT_MATCH=%1)").arg(kMatchLimit);
  pattern.expression = QRegularExpression(limit + Decoded(written.substr(1, close - 1)), options);
  if (!pattern.expression.isValid()) {
    // The column counts from the pattern's first slash, as written.
    const qsizetype column = pattern.expression.patternErrorOffset() - limit.size() + 2;
    return Bytes(pattern.expression.errorString()) + " at column " + std::to_string(column) + " of " +
           std::string(written);
  }
  pattern.expression.optimize();
  pattern.isExpression = true;
  // Case and all or not, a line that lacks the text in any case cannot match.
  pattern.phrase = LeadingText(written.substr(1, close - 1));
  return std::nullopt;
}

bool MatchScriptPattern(const ScriptPattern& pattern, MatchedLine& line, std::vector<std::string>& captures) {
  captures.clear();
  const std::size_t at = pattern.phrase.empty() ? 0 : FindNoCase(line.Bytes(), pattern.phrase);
  if (at == std::string_view::npos) return false;
  if (!pattern.isExpression) {
    captures.emplace_back(line.Bytes().substr(at, pattern.phrase.size()));
    return true;
  }
  // The match limit stops a pattern that backtracks without end: the match
  // then fails, and the line goes on unmatched.
  const QRegularExpressionMatch match = pattern.expression.match(line.Decoded());
  if (!match.hasMatch()) return false;
  for (int group = 0; group <= match.lastCapturedIndex(); ++group) captures.push_back(Bytes(match.capturedView(group)));
  for (int group = match.lastCapturedIndex() + 1; group <= pattern.expression.captureCount(); ++group) {
    captures.emplace_back();
  }
  return true;
}

}  // namespace kelda
