#include "automation/TriggerPattern.h"

#include <QString>
#include <QStringView>

#include "platform/TextRules.h"

namespace kelda {

namespace {

// The match limit goes in front of every expression, where PCRE2 reads its
// settings; a pattern may only lower it, and is refused if it tries.
const QString kLimitPrefix = QStringLiteral("(*LIMIT_MATCH=%1)").arg(kMatchLimit);
constexpr std::string_view kLimitSetting = "(*LIMIT_";

QString Decode(std::string_view text, TextCoding coding) {
  return coding == TextCoding::Utf8 ? QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))
                                    : QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

std::string Encode(QStringView text, TextCoding coding) {
  const QByteArray bytes = coding == TextCoding::Utf8 ? text.toUtf8() : text.toLatin1();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// The body between the slashes, and whether case counts.
struct Written {
  std::string_view body;
  bool caseSensitive = false;
};
std::optional<Written> SplitExpression(std::string_view written) {
  if (written.size() < 3 || written.front() != '/') return std::nullopt;
  if (written.back() == '/') return Written{written.substr(1, written.size() - 2), false};
  if (written.size() >= 4 && written.back() == 'c' && written[written.size() - 2] == '/') {
    return Written{written.substr(1, written.size() - 3), true};
  }
  return std::nullopt;
}

// The literal phrases an expression's matches hold, read from its text. The
// reading is careful rather than complete: wherever it is unsure (a class, a
// back reference, an option that changes what the text means) it ends the
// phrase, or gives up on the whole expression, so that a line without the
// phrases could never have matched.
class PhraseReader {
 public:
  explicit PhraseReader(std::string_view text) : text_(text) {}

  // The best phrase of each top-level alternative; none when one of them has
  // none, or the expression is one the reader does not follow.
  std::vector<std::string> Read() {
    std::vector<std::vector<std::string>> alternatives = Alternatives(0);
    if (unsure_) return {};
    std::vector<std::string> phrases;
    for (const std::vector<std::string>& runs : alternatives) {
      const std::string* best = nullptr;
      for (const std::string& run : runs) {
        if (best == nullptr || run.size() > best->size()) best = &run;
      }
      if (best == nullptr) return {};
      phrases.push_back(*best);
    }
    return phrases;
  }

 private:
  bool AtEnd() const { return at_ >= text_.size(); }
  char Peek(std::size_t ahead = 0) const { return at_ + ahead < text_.size() ? text_[at_ + ahead] : '\0'; }

  // The required runs of each alternative of the sequence from here to the
  // ")" that closes it (depth > 0) or to the end.
  std::vector<std::vector<std::string>> Alternatives(int depth) {
    std::vector<std::vector<std::string>> alternatives(1);
    std::string run;
    auto close = [&] {
      if (!run.empty()) alternatives.back().push_back(run);
      run.clear();
    };
    while (!AtEnd() && !unsure_) {
      const char c = Peek();
      if (c == '|') {
        ++at_;
        close();
        alternatives.emplace_back();
        continue;
      }
      if (c == ')') {
        if (depth > 0) break;
        ++at_;
        close();
        continue;
      }
      if (c == '(') {
        close();
        Group(depth, alternatives.back());
        continue;
      }
      if (c == '[') {
        close();
        SkipClass();
        SkipQuantifier();
        continue;
      }
      if (c == '.' || c == '^' || c == '$') {
        ++at_;
        close();
        SkipQuantifier();
        continue;
      }
      if (c == '\\') {
        Escape(run, close);
        continue;
      }
      if (c == '*' || c == '+' || c == '?') {
        // A quantifier with nothing before it to repeat: PCRE2 refuses it.
        unsure_ = true;
        break;
      }
      ++at_;
      Literal(c, run, close);
    }
    close();
    return alternatives;
  }

  // A character that stands for itself, and what a quantifier after it does:
  // repeated at least once, it is in the phrase before it and starts the next
  // one; repeated perhaps not at all, it is in neither.
  template <typename Close>
  void Literal(char c, std::string& run, Close& close) {
    const bool ascii = static_cast<unsigned char>(c) < 0x80;
    if (!ascii) {
      // The byte automaton and the expression decode other characters
      // differently: they are left out of the phrases.
      close();
      SkipQuantifier();
      return;
    }
    run += c;
    const std::optional<int> least = Quantifier();
    if (!least) return;
    if (*least == 0) {
      run.pop_back();
      close();
      return;
    }
    close();
    run = std::string(1, c);
  }

  template <typename Close>
  void Escape(std::string& run, Close& close) {
    ++at_;  // the backslash
    if (AtEnd()) {
      unsure_ = true;
      return;
    }
    const char e = Peek();
    ++at_;
    const bool alphanumeric = (e >= '0' && e <= '9') || (e >= 'a' && e <= 'z') || (e >= 'A' && e <= 'Z');
    if (!alphanumeric) {
      Literal(e, run, close);
      return;
    }
    switch (e) {
      case 't': Literal('\t', run, close); return;
      case 'Q': {
        // Everything up to \E is literal.
        std::size_t end = text_.find("\\E", at_);
        std::string_view quoted = text_.substr(at_, end == std::string_view::npos ? std::string_view::npos : end - at_);
        at_ = end == std::string_view::npos ? text_.size() : end + 2;
        for (std::size_t i = 0; i < quoted.size(); ++i) {
          const char q = quoted[i];
          if (static_cast<unsigned char>(q) >= 0x80) {
            close();
          } else {
            run += q;
          }
        }
        // A quantifier after \E repeats the last quoted character.
        if (!quoted.empty() && static_cast<unsigned char>(quoted.back()) < 0x80) {
          if (const std::optional<int> least = Quantifier()) {
            if (*least == 0) run.pop_back();
            close();
            if (*least > 0) run = std::string(1, quoted.back());
          }
        }
        return;
      }
      case 'x': case 'o': case 'p': case 'P': case 'g': case 'k': case 'N':
        // \x{...}, \o{...}, \p{...}, \g{...}, \k<...>, \N{...}: what is in the braces goes with it.
        SkipBracketed();
        close();
        SkipQuantifier();
        return;
      case 'c':
        if (!AtEnd()) ++at_;
        close();
        SkipQuantifier();
        return;
      default:
        // A class (\d, \w, \s ...), an assertion (\b, \A, \z ...), a back
        // reference or an octal escape: not a literal.
        while (e >= '0' && e <= '9' && Peek() >= '0' && Peek() <= '9') ++at_;
        close();
        SkipQuantifier();
        return;
    }
  }

  void SkipBracketed() {
    const char open = Peek();
    const char closing = open == '{' ? '}' : open == '<' ? '>' : open == '\'' ? '\'' : '\0';
    if (closing == '\0') {
      // \xhh, \pL, \g1: a few characters without brackets.
      std::size_t taken = 0;
      while (taken < 2 && !AtEnd() && ((Peek() >= '0' && Peek() <= '9') || (Peek() >= 'a' && Peek() <= 'f') ||
                                       (Peek() >= 'A' && Peek() <= 'Z'))) {
        ++at_;
        ++taken;
      }
      return;
    }
    std::size_t end = text_.find(closing, at_ + 1);
    at_ = end == std::string_view::npos ? text_.size() : end + 1;
  }

  void SkipClass() {
    ++at_;  // [
    if (Peek() == '^') ++at_;
    if (Peek() == ']') ++at_;  // a leading ] is a member
    while (!AtEnd()) {
      const char c = Peek();
      if (c == '\\') {
        at_ += 2;
      } else if (c == '[' && Peek(1) == ':') {
        std::size_t end = text_.find(":]", at_ + 2);
        at_ = end == std::string_view::npos ? text_.size() : end + 2;
      } else if (c == ']') {
        ++at_;
        return;
      } else {
        ++at_;
      }
    }
  }

  void Group(int depth, std::vector<std::string>& runs) {
    ++at_;  // (
    bool zeroWidth = false;
    if (Peek() == '*') {
      // A verb such as (*UTF) or (*SKIP): not followed here.
      unsure_ = true;
      return;
    }
    if (Peek() == '?') {
      ++at_;
      const char kind = Peek();
      if (kind == ':' || kind == '>' || kind == '|') {
        ++at_;
      } else if (kind == '=' || kind == '!') {
        ++at_;
        zeroWidth = true;
      } else if (kind == '<' && (Peek(1) == '=' || Peek(1) == '!')) {
        at_ += 2;
        zeroWidth = true;
      } else if (kind == '<' || kind == '\'' || (kind == 'P' && Peek(1) == '<')) {
        // A named group: the name goes.
        const char closing = kind == '\'' ? '\'' : '>';
        std::size_t end = text_.find(closing, at_ + 1);
        if (end == std::string_view::npos) {
          unsure_ = true;
          return;
        }
        at_ = end + 1;
      } else if (kind == '#') {
        std::size_t end = text_.find(')', at_);
        at_ = end == std::string_view::npos ? text_.size() : end + 1;
        return;
      } else {
        // Options, (?i) or (?i:...): any that changes how the text reads (x)
        // and anything else (recursion, conditions, callouts) gives up.
        std::size_t letters = at_;
        while (letters < text_.size() && std::string_view("imnsJU-^").find(text_[letters]) != std::string_view::npos) {
          ++letters;
        }
        if (letters == at_ || letters >= text_.size() || (text_[letters] != ')' && text_[letters] != ':')) {
          unsure_ = true;
          return;
        }
        const bool setting = text_[letters] == ')';
        at_ = letters + 1;
        if (setting) return;
      }
    }
    std::vector<std::vector<std::string>> inner = Alternatives(depth + 1);
    if (unsure_) return;
    if (Peek() == ')') ++at_;
    const std::optional<int> least = Quantifier();
    const bool required = !zeroWidth && (!least || *least > 0) && inner.size() == 1;
    if (required) runs.insert(runs.end(), inner.front().begin(), inner.front().end());
  }

  // The least count of a quantifier here (taken with its lazy or possessive
  // mark), or nothing when none stands here.
  std::optional<int> Quantifier() {
    std::optional<int> least;
    const char c = Peek();
    if (c == '*' || c == '?') {
      least = 0;
      ++at_;
    } else if (c == '+') {
      least = 1;
      ++at_;
    } else if (c == '{') {
      // {n}, {n,}, {n,m} and {,m}; anything else is a literal brace.
      std::size_t i = at_ + 1;
      std::size_t digits = i;
      while (i < text_.size() && text_[i] >= '0' && text_[i] <= '9') ++i;
      const std::string_view first = text_.substr(digits, i - digits);
      bool secondDigits = false;
      if (i < text_.size() && text_[i] == ',') {
        ++i;
        while (i < text_.size() && text_[i] >= '0' && text_[i] <= '9') {
          ++i;
          secondDigits = true;
        }
      }
      if (i >= text_.size() || text_[i] != '}' || (first.empty() && !secondDigits)) return std::nullopt;
      least = first.empty() ? 0 : (first.size() > 6 ? 1000000 : std::stoi(std::string(first)));
      at_ = i + 1;
    } else {
      return std::nullopt;
    }
    if (Peek() == '?' || Peek() == '+') ++at_;
    return least;
  }

  void SkipQuantifier() { (void)Quantifier(); }

  std::string_view text_;
  std::size_t at_ = 0;
  bool unsure_ = false;
};

}  // namespace

std::string PatternRefusal::Text(std::string_view written) const {
  std::string text = message;
  if (column > 0) text += " at column " + Decimal(column);
  return text + " of " + std::string(written);
}

bool IsExpressionPattern(std::string_view written) { return SplitExpression(written).has_value(); }

std::vector<std::string> RequiredPhrases(std::string_view expression) { return PhraseReader(expression).Read(); }

PatternReading ReadPattern(std::string_view written, bool expressions) {
  PatternReading reading;
  CompiledPattern& pattern = reading.pattern;
  pattern.written = std::string(written);
  const std::optional<Written> split = expressions ? SplitExpression(written) : std::nullopt;
  if (!split) {
    pattern.phrases = {std::string(written)};
    return reading;
  }
  pattern.kind = CompiledPattern::Kind::Expression;
  if (const std::size_t limit = split->body.find(kLimitSetting); limit != std::string_view::npos) {
    reading.refusal = PatternRefusal{"a limit of its own (the match limit is the program's)", static_cast<int>(limit) + 2};
    return reading;
  }
  // A pattern saved by an editor of today is UTF-8; a line is matched as
  // the characters the player sees.
  const TextCoding coding = IsValidUtf8(split->body) ? TextCoding::Utf8 : TextCoding::Latin1;
  QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
  if (!split->caseSensitive) options |= QRegularExpression::CaseInsensitiveOption;
  auto expression = std::make_shared<QRegularExpression>(kLimitPrefix + Decode(split->body, coding), options);
  if (!expression->isValid()) {
    const qsizetype offset = expression->patternErrorOffset() - kLimitPrefix.size();
    reading.refusal = PatternRefusal{expression->errorString().toStdString(), offset < 0 ? 0 : static_cast<int>(offset) + 2};
    return reading;
  }
  expression->optimize();
  pattern.groups = expression->captureCount();
  pattern.expression = std::move(expression);
  pattern.phrases = RequiredPhrases(split->body);
  return reading;
}

std::string TryPattern(std::string_view written, bool expressions, std::string_view line, TextCoding coding) {
  const PatternReading reading = ReadPattern(Trim(written), expressions);
  if (reading.refusal) return "Does not compile: " + reading.refusal->Text(reading.pattern.written) + ".";
  if (line.empty()) return "Type a line to try the pattern on.";
  const CompiledPattern& pattern = reading.pattern;
  ExpressionMatch match;
  switch (MatchPattern(pattern, line, coding, match)) {
    case MatchOutcome::NoMatch:
      return "This line does not match.";
    case MatchOutcome::Stopped:
      return "Stopped by the match limit on this line: the pattern backtracks too much.";
    case MatchOutcome::Matched:
      break;
  }
  if (pattern.kind == CompiledPattern::Kind::Phrase) return "This line matches.";
  std::string text = "This line matches";
  for (std::size_t group = 0; group < match.captures.size() && group <= 9; ++group) {
    text += (group == 0 ? ": %" : ", %") + Decimal(static_cast<long long>(group)) + " = \"" + match.captures[group] + "\"";
  }
  return text + ".";
}

MatchOutcome MatchExpression(const CompiledPattern& pattern, std::string_view line, TextCoding coding,
                             ExpressionMatch& match) {
  const QString text = Decode(line, coding);
  const QRegularExpressionMatch found = pattern.expression->match(text);
  // A match that is not valid is one PCRE2 stopped: the match limit.
  if (!found.isValid()) return MatchOutcome::Stopped;
  if (!found.hasMatch()) return MatchOutcome::NoMatch;
  match.captures.clear();
  for (int group = 0; group <= pattern.groups; ++group) match.captures.push_back(Encode(found.capturedView(group), coding));
  const QStringView view(text);
  if (coding == TextCoding::Latin1) {
    match.begin = static_cast<std::size_t>(found.capturedStart(0));
    match.end = static_cast<std::size_t>(found.capturedEnd(0));
  } else {
    match.begin = Encode(view.left(found.capturedStart(0)), coding).size();
    match.end = match.begin + match.captures[0].size();
  }
  return MatchOutcome::Matched;
}

MatchOutcome MatchPattern(const CompiledPattern& pattern, std::string_view line, TextCoding coding,
                          ExpressionMatch& match) {
  if (pattern.kind == CompiledPattern::Kind::Expression) return MatchExpression(pattern, line, coding, match);
  match = {};
  return FindNoCase(line, pattern.written) != std::string_view::npos ? MatchOutcome::Matched : MatchOutcome::NoMatch;
}

}  // namespace kelda
