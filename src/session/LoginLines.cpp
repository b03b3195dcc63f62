/*
 * Finds the password in a command by matching the command against login forms, masks it there, and
 * fills a form in to make a login. ReadForm cuts a form into elements, and Matcher follows them
 * recursively along the command, trying longer words while the rest does not fit. PasswordIn turns
 * the match into a place in the whole command, on which MaskedLogin and Shown build. LoginCommand
 * reads the form's % pairs by itself, so a change to them in ReadForm has to be made there too.
 */
#include "session/LoginLines.h"

#include "platform/TextRules.h"
#include "session/Session.h"

namespace kelda {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A login form read into its parts: words to find as they are, blanks, and
// the two places the character and the password fill.
enum class Part { Text, Blanks, Name, Password };
struct Element {
  Part part;
  std::string text;
};

// "connect %n %p" becomes Text "connect", Blanks, Name, Blanks, Password. A % that starts no known
// pair is plain text.
std::vector<Element> ReadForm(std::string_view form) {
  std::vector<Element> elements;
  auto add = [&elements](Part part, std::string_view text = {}) {
    if (part == Part::Text && !elements.empty() && elements.back().part == Part::Text) {
      // Neighbouring characters grow one Text element, so a word is compared as a whole. Blanks
      // are added only after an element of another kind, which drops leading ones and makes a run
      // count once.
      elements.back().text += text;
    } else if (part != Part::Blanks || (!elements.empty() && elements.back().part != Part::Blanks)) {
      elements.push_back({part, std::string(text)});
    }
  };
  for (std::size_t at = 0; at < form.size(); ++at) {
    const char c = form[at];
    if (IsBlank(c)) {
      add(Part::Blanks);
    } else if (c == '%' && at + 1 < form.size() && (form[at + 1] == 'n' || form[at + 1] == 'N')) {
      add(Part::Name);
      ++at;
    } else if (c == '%' && at + 1 < form.size() && (form[at + 1] == 'p' || form[at + 1] == 'P')) {
      add(Part::Password);
      ++at;
    } else if (c == '%' && at + 1 < form.size() && form[at + 1] == '%') {
      add(Part::Text, "%");
      ++at;
    } else {
      add(Part::Text, std::string_view(&form[at], 1));
    }
  }
  if (!elements.empty() && elements.back().part == Part::Blanks) elements.pop_back();
  return elements;
}

// Matches the command from `at` against the elements from `next`; the
// password's place when it matched (a form without %p never gives one).
class Matcher {
 public:
  Matcher(std::string_view command, const std::vector<Element>& elements)
      : command_(command), elements_(elements) {}

  // `at` never passes the end of the command. Success needs both to run out together: text left
  // over after the last element is no match.
  std::optional<TextPlace> Match(std::size_t at, std::size_t next) {
    if (next == elements_.size()) {
      if (at != command_.size()) return std::nullopt;
      return password_;
    }
    const Element& element = elements_[next];
    switch (element.part) {
      case Part::Blanks: {
        std::size_t end = at;
        while (end < command_.size() && IsBlank(command_[end])) ++end;
        if (end == at) return std::nullopt;
        return Match(end, next + 1);
      }
      case Part::Text:
        if (!EqualsNoCase(command_.substr(at, element.text.size()), element.text)) return std::nullopt;
        return Match(at + element.text.size(), next + 1);
      case Part::Name:
        // A name that opens with a quote must also close with one; it is not tried again as a
        // plain word.
        if (at < command_.size() && command_[at] == '"') {
          const std::size_t close = command_.find('"', at + 1);
          if (close == std::string_view::npos) return std::nullopt;
          return Match(close + 1, next + 1);
        }
        return Word(at, next, false);
      case Part::Password:
        // The last part takes the rest, blanks and all: a password of several
        // words is a password still.
        if (next + 1 == elements_.size()) {
          if (at >= command_.size()) return std::nullopt;
          return Filled(at, command_.size(), next);
        }
        return Word(at, next, true);
    }
    return std::nullopt;
  }

 private:
  // One word, as short as lets the rest match.
  std::optional<TextPlace> Word(std::size_t at, std::size_t next, bool password) {
    // Starts with one character and stops at a blank or the command's end, so an empty word never
    // matches. With the form "%n:%p" and "Nell:abc", the name grows to four characters before the
    // colon fits.
    for (std::size_t end = at + 1; end <= command_.size() && !IsBlank(command_[end - 1]); ++end) {
      std::optional<TextPlace> matched = password ? Filled(at, end, next) : Match(end, next + 1);
      if (matched) return matched;
    }
    return std::nullopt;
  }

  std::optional<TextPlace> Filled(std::size_t at, std::size_t end, std::size_t next) {
    const std::optional<TextPlace> before = password_;
    // Set before the recursion, because Match returns password_ once the elements run out. A
    // failed try puts the old value back, or the next, longer try would keep the shorter length.
    if (!password_) password_ = TextPlace{at, end - at};
    std::optional<TextPlace> matched = Match(end, next + 1);
    if (!matched) password_ = before;
    return matched;
  }

  std::string_view command_;
  // Held by reference, so the vector has to outlive the matcher; PasswordIn keeps it in a local.
  const std::vector<Element>& elements_;
  std::optional<TextPlace> password_;
};

}  // namespace

std::optional<TextPlace> PasswordIn(std::string_view command, std::string_view form) {
  const std::vector<Element> elements = ReadForm(form);
  // The line end an echo or a log line carries is no part of the command.
  constexpr std::string_view kAround = " \t\r\n";
  const std::size_t first = command.find_first_not_of(kAround);
  if (first == std::string_view::npos) return std::nullopt;
  const std::size_t last = command.find_last_not_of(kAround);
  const std::string_view inner = command.substr(first, last + 1 - first);
  std::optional<TextPlace> place = Matcher(inner, elements).Match(0, 0);
  // The match counted from the first character that is not blank. In "  connect Nell abc" the
  // password is at 13 of the trimmed text and at 15 of the command.
  if (place) place->offset += first;
  return place;
}

bool TellsLoginsApart(std::string_view form) {
  const std::vector<Element> elements = ReadForm(TrimView(form));
  if (elements.empty() || elements.front().part != Part::Text) return false;
  for (const Element& element : elements) {
    if (element.part == Part::Password) return true;
  }
  return false;
}

// The first form that matches decides. What surrounds the password, a line end included, is kept
// as it was.
std::optional<std::string> MaskedLogin(std::string_view command, const std::vector<std::string>& forms) {
  for (const std::string& form : forms) {
    if (std::optional<TextPlace> place = PasswordIn(command, form)) {
      std::string masked(command.substr(0, place->offset));
      masked += kPasswordMask;
      masked += command.substr(place->offset + place->length);
      return masked;
    }
  }
  return std::nullopt;
}

// Only the form is scanned, so a %p inside the name or the password is copied as it stands. A lone
// % at the end is copied too, since `next` is then a null character.
std::string LoginCommand(std::string_view form, std::string_view name, std::string_view password) {
  std::string command;
  for (std::size_t at = 0; at < form.size(); ++at) {
    const char next = at + 1 < form.size() ? form[at + 1] : '\0';
    if (form[at] == '%' && (next == 'n' || next == 'N')) {
      command += name;
    } else if (form[at] == '%' && (next == 'p' || next == 'P')) {
      command += password;
    } else if (form[at] == '%' && next == '%') {
      command += '%';
    } else {
      command += form[at];
      continue;
    }
    // Steps over the pair's second character; plain characters skip this through the continue.
    ++at;
  }
  return command;
}

std::optional<std::string> MaskedLogin(const Session& session, std::string_view command) {
  const std::vector<std::string>& forms = session.state.worlds.loginForms;
  if (forms.empty()) return std::nullopt;
  return MaskedLogin(command, forms);
}

std::string Shown(const Session& session, std::string_view command) {
  std::optional<std::string> masked = MaskedLogin(session, command);
  return masked ? std::move(*masked) : std::string(command);
}

}  // namespace kelda
