#pragma once
// The patterns players write for triggers, read and compiled once.
//
// A pattern is a phrase the line must hold, in any letter case, as it has
// always been. With regular expressions allowed ([Triggers] Regex=1, and for
// scripts), a pattern written /.../ is a regular expression (PCRE2 through
// QRegularExpression), matched without regard to case as the phrases are;
// /.../c matches case and all. A regular expression runs only on lines that
// hold one of its literal phrases (its pre-filter), and never longer than
// the match limit allows: a pattern that backtracks without end on a line is
// stopped there, and the line goes on as one it does not match.

#include <QRegularExpression>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/TextEncoding.h"

namespace kelda {

// How many steps of backtracking one match may take: a stopped match costs
// about a tenth of a millisecond, while patterns players write take a few
// hundred steps on the longest game lines.
inline constexpr int kMatchLimit = 100000;

struct CompiledPattern {
  enum class Kind { Phrase, Expression };
  Kind kind = Kind::Phrase;
  // What the pattern was read from, as the player wrote it.
  std::string written;
  // A phrase: the text the line must hold. An expression: the phrases (ASCII,
  // any case) one of which every match holds; none when no such phrase could
  // be found, and the expression then runs on every line.
  std::vector<std::string> phrases;
  std::shared_ptr<const QRegularExpression> expression;
  // How many groups the expression has.
  int groups = 0;
};

// Why a pattern was refused: the compiler's message, and the column of the
// written pattern it points at (from 1; 0 when it points at none).
struct PatternRefusal {
  std::string message;
  int column = 0;
  // "missing closing parenthesis at column 5 of /(abc/".
  std::string Text(std::string_view written) const;
};

struct PatternReading {
  CompiledPattern pattern;
  std::optional<PatternRefusal> refusal;
};

// Whether a pattern as written is a regular expression: /.../ or /.../c with
// something between the slashes.
bool IsExpressionPattern(std::string_view written);

// Reads a pattern as written; with `expressions` false every pattern is a
// phrase. A phrase never fails.
PatternReading ReadPattern(std::string_view written, bool expressions);

// What a match of an expression found in a line: the whole match and the
// groups (a group that took no part is empty), as the line's bytes, and where
// the whole match stands in the line, in bytes.
struct ExpressionMatch {
  std::vector<std::string> captures;
  std::size_t begin = 0;
  std::size_t end = 0;
};
enum class MatchOutcome { NoMatch, Matched, Stopped };

// Matches an expression pattern against a line decoded as `coding`.
MatchOutcome MatchExpression(const CompiledPattern& pattern, std::string_view line, TextCoding coding,
                             ExpressionMatch& match);

// Matches one pattern alone, without the table's pre-filter (for what is
// matched now and then, as a typed command): a phrase the line holds in any
// case, with no captures, or an expression as MatchExpression matches it.
MatchOutcome MatchPattern(const CompiledPattern& pattern, std::string_view line, TextCoding coding,
                          ExpressionMatch& match);

// What a pattern makes of a line the player types to try it: whether it
// compiles (the compiler's message and column when not), matches, and what
// %0..%9 then hold.
std::string TryPattern(std::string_view written, bool expressions, std::string_view line, TextCoding coding);

// The phrases of an expression, for its pre-filter (see CompiledPattern).
// Exposed for its tests.
std::vector<std::string> RequiredPhrases(std::string_view expression);

}  // namespace kelda
