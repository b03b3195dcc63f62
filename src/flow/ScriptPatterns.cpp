#include "flow/ScriptPatterns.h"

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

}  // namespace

Refusal ReadScriptPattern(std::string_view written, ScriptPattern& pattern) {
  pattern = {};
  const bool slashed = written.size() >= 2 && written.front() == '/';
  const std::size_t close = slashed ? written.rfind('/') : std::string_view::npos;
  const std::string_view flags = close == std::string_view::npos ? std::string_view() : written.substr(close + 1);
  const bool expression = slashed && close > 1 && (flags.empty() || flags == "c");
  if (!expression) {
    if (written.empty()) return "an empty pattern would match every line";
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
  return std::nullopt;
}

bool MatchScriptPattern(const ScriptPattern& pattern, std::string_view line, std::vector<std::string>& captures) {
  captures.clear();
  if (!pattern.isExpression) {
    const std::size_t at = FindNoCase(line, pattern.phrase);
    if (at == std::string_view::npos) return false;
    captures.emplace_back(line.substr(at, pattern.phrase.size()));
    return true;
  }
  // The match limit stops a pattern that backtracks without end: the match
  // then fails, and the line goes on unmatched.
  const QRegularExpressionMatch match = pattern.expression.match(Decoded(line));
  if (!match.hasMatch()) return false;
  for (int group = 0; group <= match.lastCapturedIndex(); ++group) captures.push_back(Bytes(match.capturedView(group)));
  for (int group = match.lastCapturedIndex() + 1; group <= pattern.expression.captureCount(); ++group) {
    captures.emplace_back();
  }
  return true;
}

}  // namespace kelda
