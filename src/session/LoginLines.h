#pragma once
// The one rule that knows a login command when it sees one: a command
// written in a world's login form ("connect %n %p": %n the character, %p the
// password, %% a per cent sign) holds a password, and whatever keeps or
// shows a command (the recall keys, the history window and history.txt, the
// echo, the log, the captions, the "not sent" notice) keeps it as
// "connect Nell ********".

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelda {

class Session;

// What stands for a password wherever a login is kept or shown: always
// eight, so that not even its length is told.
inline constexpr std::string_view kPasswordMask = "********";

// Where the password stands in `command` when the command is written in
// `form`: the words of the form in any case, a blank of the form standing
// for one or more, %n a name (one word, or a name in double quotes), and %p
// one word, or the rest of the command when the form ends with it. Blanks
// and line ends around the command do not count. Nothing when the command is no login of
// that form, or the form has no %p.
struct TextPlace {
  std::size_t offset = 0;
  std::size_t length = 0;
  bool operator==(const TextPlace&) const = default;
};
std::optional<TextPlace> PasswordIn(std::string_view command, std::string_view form);

// Whether a form can tell a typed command apart: it begins with a word of its
// own and holds %p. ("%n %p" would take every two-word command for a login.)
bool TellsLoginsApart(std::string_view form);

// The command with its password masked, when it is a login in one of the
// forms; nothing otherwise.
std::optional<std::string> MaskedLogin(std::string_view command, const std::vector<std::string>& forms);

// The login that a form makes for a character and a password.
std::string LoginCommand(std::string_view form, std::string_view name, std::string_view password);

// The session's rule: its worlds' forms, and "connect %n %p" with
// [Commands] HideConnectPassword=1. Nothing when the command is no login.
std::optional<std::string> MaskedLogin(const Session& session, std::string_view command);
// The command as it may be kept or shown.
std::string Shown(const Session& session, std::string_view command);

}  // namespace kelda
