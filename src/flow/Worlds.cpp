/*
 * Connects the player to a saved world, logs in there, and keeps the list of worlds and their
 * passwords. ConnectToWorld gets the password from the keyring or the player, or does without, and
 * each route ends in DialWorld, which stores a WorldLogin in the session before dialling.
 * LogInOnConnect and AnswerLoginPrompts work from that stored login, which stays in place so that
 * a connection made again logs in again. The keyring answers through callbacks, so a ticket in
 * worlds.waiting tells a current answer from a late one. Saving and deleting write the list first
 * and then bring the login forms and the keyring into line with it.
 */
#include "flow/Worlds.h"

#include <algorithm>
#include <utility>

#include "command/CommandLine.h"
#include "command/Replay.h"
#include "net/Connect.h"
#include "net/Send.h"
#include "net/ServerAddress.h"
#include "platform/Desktop.h"
#include "platform/SecretStore.h"
#include "platform/TextEncoding.h"
#include "platform/TextRules.h"
#include "screen/Caption.h"
#include "screen/Scrollback.h"
#include "session/LoginLines.h"
#include "session/Session.h"
#include "session/View.h"
#include "settings/Settings.h"
#include "settings/StoredText.h"
#include "terminal/Terminal.h"

namespace kelda {

namespace {

// Whether the terminal shows single bytes, as of old ([Display] Encoding
// missing), rather than UTF-8 where a line is UTF-8.
bool SingleBytes(const Session& session) {
  // No terminal counts as single bytes. ForTheGame relies on this: it reaches into
  // session.terminal only when this is false.
  return !session.terminal || session.terminal->gameEncoding.Setting() == EncodingSetting::SingleBytes;
}

// A world's texts are the player's, kept as UTF-8: the messages that name
// them are shown as the terminal reads UTF-8, and the boxes take single
// bytes.
void Say(Session& session, const std::string& text, std::string_view kind = kKelda) {
  PrintToScreen(session, SingleBytes(session) ? EncodeForGame(text, TextCoding::Latin1) : text, kind);
}
void SayError(Session& session, const std::string& text) { Say(session, text, kKeldaError); }
std::string ForTheBoxes(std::string_view text) { return EncodeForGame(text, TextCoding::Latin1); }

// They go to the game as typed text does, in the coding the game reads.
std::string ForTheGame(const Session& session, std::string_view typed) {
  return EncodeForGame(typed, SingleBytes(session) ? TextCoding::Latin1 : session.terminal->gameEncoding.ForSending());
}

// The password box answers in single bytes; the world keeps UTF-8.
SecretText Utf8FromLatin1(std::string& bytes) {
  std::string text;
  // A byte becomes at most two, so the text never outgrows this and no half-built copy of the
  // password is left behind in freed memory.
  text.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      text += c;
    } else {
      // Latin-1 codes from 0x80 take two bytes in UTF-8: the top two bits go in the first, the low
      // six in the second. 0xE9 gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
      text += static_cast<char>(0xC0 | (byte >> 6));
      text += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  // The caller's own string is erased, so it must not be read after this call.
  Wipe(bytes);
  return SecretText(std::move(text));
}

// "Nell at Nell's MUSH": who logs in where, as the player's messages say it.
std::string Who(const World& world) {
  return world.character.empty() ? world.name : world.character + " at " + world.name;
}

// Whether a text fits a value of kelda.ini and holds no control character.
bool Storable(std::string_view text) {
  // The limit applies to the form written to the file, not to the text as typed. Bytes from 0x80
  // up pass the check below, so UTF-8 letters are allowed, while a tab or a line break is refused.
  if (StoredForm(text).size() > static_cast<std::size_t>(kMaxStoredLength)) return false;
  return std::none_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
}

// The password is there: the connection is dialled, and the login goes with
// it, this time and each time it is made again.
void DialWorld(Session& session, const World& world, SecretText password) {
  WorldsState& worlds = session.state.worlds;
  // No password is awaited any more: a keyring answer still on its way will not match 0 and is
  // dropped.
  worlds.waiting = 0;
  ServerAddressReading reading = ReadServerAddress(world.address);
  if (!reading.address) {
    SayError(session, "The world " + world.name + " cannot be connected to: " + reading.error);
    return;
  }
  WorldLogin login;
  login.kind = world.login;
  login.character = world.character;
  login.form = world.loginCommand;
  login.afterLogin = world.afterLogin;
  login.password = std::move(password);
  // Stored before the dial, because LogInOnConnect looks for it when the connection is made. A bad
  // address returns above, which leaves the login of an earlier world as it was.
  worlds.login = std::move(login);
  ConnectToServer(session, *reading.address);
}

// Without a keyring this does nothing. The callback holds its own copy of the name, since `world`
// may be gone when the answer comes; the session is held by reference and must still be there.
void KeepPassword(Session& session, const World& world, const SecretText& password) {
  if (!session.secrets) return;
  const std::string who = Who(world);
  session.secrets->Write(PasswordKey(world), password, [&session, who](SecretAnswer answer) {
    if (answer.Done()) return Say(session, "The desktop's keyring keeps the password of " + who + ".");
    SayError(session, "The password of " + who + " could not be kept in the desktop's keyring (" + answer.why +
                          "); it is asked at each connect.");
  });
}

// The keyring lets go of the password `world` kept, unless another world of
// `worlds` keeps the same one.
void LetGoOfPassword(Session& session, const World& world, const std::vector<World>& worlds) {
  if (!world.keepPassword || !session.secrets) return;
  const std::string key = PasswordKey(world);
  // Keys are compared, not world names: two worlds with the same character on the same server
  // share one password. `worlds` has to be the list after the change, or the world being removed
  // would count as a keeper of its own password.
  if (std::any_of(worlds.begin(), worlds.end(),
                  [&key](const World& each) { return each.keepPassword && PasswordKey(each) == key; })) {
    return;
  }
  const std::string who = Who(world);
  session.secrets->Remove(key, [&session, who](SecretAnswer answer) {
    // Only a failure or a removal is told. When the keyring held no such password there is nothing
    // to say.
    if (answer.outcome == SecretAnswer::Outcome::NoAnswer) {
      SayError(session, "The desktop's keyring could not let go of the password of " + who + " (" + answer.why + ").");
    } else if (answer.Done()) {
      Say(session, "The desktop's keyring no longer keeps the password of " + who + ".");
    }
  });
}

// Asks the player for the password, then dials; `keep`: the keyring keeps
// what is typed. Cancelled, nothing changes.
void AskPasswordAndDial(Session& session, const World& world, bool keep) {
  std::optional<std::string> typed = session.desktop.InputBoxOrCancel(
      ForTheBoxes("Password of " + Who(world) + ":"), ForTheBoxes("Password for " + world.name), "", true);
  // Only a cancelled box gives no value, so an empty password is accepted and used. worlds.waiting
  // can also have become 0 while the box was open, through another dial; what was typed is then
  // dropped as if cancelled.
  if (!typed || session.state.worlds.waiting == 0) {
    session.state.worlds.waiting = 0;
    Say(session, "Not connected to " + world.name + ": no password was given.");
    return;
  }
  SecretText password = Utf8FromLatin1(*typed);
  // Has to come before the dial, which moves the password away.
  if (keep) KeepPassword(session, world, password);
  DialWorld(session, world, std::move(password));
}

// Run once the login has gone: the world's commands after login.
void LoginDone(Session& session) {
  // The caller must have a login stored. The commands are put into a string of their own before
  // they run, so one that replaces worlds.login does not take the list away from under itself.
  const std::string& afterLogin = session.state.worlds.login->afterLogin;
  if (afterLogin.empty()) return;
  std::string commands = ForTheGame(session, afterLogin);
  RunCommandList(session, commands);
}

void SendPassword(Session& session) {
  WorldLogin& login = *session.state.worlds.login;
  // Marked before the sending, so that a further prompt cannot make AnswerLoginPrompts send the
  // password twice.
  login.passwordSent = true;
  SetCaption(session, "Sending Password");
  SendToMud(session, ForTheGame(session, login.password.Text()), LineEnd::Add, true);
  SetCaption(session, "Password sent.");
}

}  // namespace

// Builds a new list and then replaces the old one, so the form of a world that was changed or
// deleted does not linger. Forms that differ only in case are kept once, and a form that
// TellsLoginsApart turns down is left out.
void LoadLoginForms(Session& session) {
  std::vector<std::string> forms;
  auto add = [&forms](const std::string& form) {
    if (!TellsLoginsApart(form)) return;
    if (std::none_of(forms.begin(), forms.end(), [&form](const std::string& each) { return EqualsNoCase(each, form); })) {
      forms.push_back(form);
    }
  };
  for (const World& world : ReadWorlds(session.settings)) {
    if (world.login == LoginKind::Command) add(world.loginCommand);
  }
  // Comes after the worlds' own forms; if one of them already uses kConnectForm, it is not added
  // again.
  if (ReadTruth(ReadSetting(session.settings, key::kHideConnectPassword), false)) add(std::string(kConnectForm));
  session.state.worlds.loginForms = std::move(forms);
}

bool NamesWorld(Session& session, std::string_view text) {
  return FindWorld(ReadWorlds(session.settings), text) != nullptr;
}

void ConnectToWorld(Session& session, const std::string& name) {
  const std::vector<World> worlds = ReadWorlds(session.settings);
  const World* found = FindWorld(worlds, name);
  if (found == nullptr) {
    SayError(session, "There is no world named " + Trim(name) + ": File > Worlds lists them.");
    return;
  }
  // `found` points into the local list. The copy is what the keyring's callback takes along, as it
  // may run after this function has returned.
  const World world = *found;
  // Checked before a password is asked for, so that the player is not questioned for a world that
  // cannot be dialled.
  if (ServerAddressReading reading = ReadServerAddress(world.address); !reading.address) {
    SayError(session, "The world " + world.name + " cannot be connected to: " + reading.error);
    return;
  }
  // Comes before the ticket is drawn: a refusal here leaves an earlier request still waiting.
  if (!MayCloseForNewConnection(session)) return;
  WorldsState& state = session.state.worlds;
  // Each attempt gets the next number. If this one draws 5 and another draws 6 before the keyring
  // answers, the answer for 5 no longer matches worlds.waiting and is ignored.
  const std::uint64_t ticket = ++state.connects;
  state.waiting = ticket;
  if (!NeedsPassword(world)) return DialWorld(session, world, SecretText());
  if (!world.keepPassword) return AskPasswordAndDial(session, world, false);
  if (!session.secrets) {
    SayError(session, "No keyring answered (this program has none): the password of " + Who(world) +
                          " is asked at each connect and kept nowhere.");
    return AskPasswordAndDial(session, world, false);
  }
  SetCaption(session, ForTheBoxes("Asking the desktop's keyring for the password of " + Who(world) + "..."));
  session.secrets->Read(PasswordKey(world), [&session, world, ticket](SecretAnswer answer) {
    // Tested before anything else, so that a late answer neither changes the caption of a newer
    // attempt nor dials.
    if (session.state.worlds.waiting != ticket) return;
    ShowServerCaption(session);
    // Missing means the keyring works but holds nothing, so the password typed next is stored
    // there. After NoAnswer it is not offered to the keyring, only used for this login.
    switch (answer.outcome) {
      case SecretAnswer::Outcome::Done: return DialWorld(session, world, std::move(answer.secret));
      case SecretAnswer::Outcome::Missing:
        Say(session, "The desktop's keyring keeps no password of " + Who(world) +
                         " yet: the one you type now is kept there.");
        return AskPasswordAndDial(session, world, true);
      case SecretAnswer::Outcome::NoAnswer:
        SayError(session, "No keyring answered (" + answer.why + "): the password of " + Who(world) +
                              " is asked at each connect and kept nowhere.");
        return AskPasswordAndDial(session, world, false);
    }
  });
}

void AskWhereToPlay(Session& session) {
  // Said first, so that a player who closes the box still finds the way in.
  PrintToScreen(session, std::string(kWhereToPlay), kKelda);
  // With no saved worlds there is nothing to choose from, so the plain connect command asks
  // instead.
  if (ReadWorlds(session.settings).empty()) return ConnectCommand(session);
  session.view->ShowWorlds();
}

void LogInOnConnect(Session& session) {
  std::optional<WorldLogin>& login = session.state.worlds.login;
  if (!login) return;
  // The stored login outlives a connection, so both marks are cleared for each new one; otherwise
  // a reconnect would take the name and password for already sent.
  login->nameSent = false;
  login->passwordSent = false;
  switch (login->kind) {
    case LoginKind::None: return LoginDone(session);
    case LoginKind::Prompts: return;  // the game's prompts ask
    case LoginKind::Command: break;
  }
  // The same command is built twice, once with the password and once with kPasswordMask in its
  // place, so that only the masked one is passed along as the text to show. The first is wiped as
  // soon as its encoded copy exists.
  std::string command = LoginCommand(login->form, login->character, login->password.Text());
  std::string shown = ForTheGame(session, LoginCommand(login->form, login->character, kPasswordMask));
  std::string sent = ForTheGame(session, command);
  Wipe(command);
  login->passwordSent = true;
  SendLogin(session, std::move(sent), shown);
  // The connection may have ended during the sending; the commands after login run only while it
  // holds.
  if (session.state.connection.connected) LoginDone(session);
}

// Answers the game's prompts for a world whose login works by prompts. True is returned only when
// the password went out: a call that sends just the name still returns false. Once passwordSent is
// set, later prompts on this connection are left alone.
bool AnswerLoginPrompts(Session& session, bool namePrompt, bool passwordPrompt, bool echoTaken) {
  std::optional<WorldLogin>& login = session.state.worlds.login;
  if (!login || login->kind != LoginKind::Prompts || login->passwordSent) return false;
  if (!session.state.connection.connected) return false;
  // Sends the name once per connection. As nameSent is set at once, a call that reports both a
  // name prompt and a taken echo goes on to send the password too.
  if (namePrompt && !login->nameSent) {
    login->nameSent = true;
    SendToMud(session, ForTheGame(session, login->character));
  }
  // The game taking the echo asks for the password only once the name has
  // gone: some games take it for the whole of the connection.
  if (!passwordPrompt && !(echoTaken && login->nameSent)) return false;
  SendPassword(session);
  if (session.state.replay.startupMode == 2) PlayStartupSequence(session);
  // Looked at again, because sending the password or playing the startup sequence may have ended
  // the connection or dropped the login.
  if (session.state.worlds.login && session.state.connection.connected) LoginDone(session);
  return true;
}

// Judges by the end of the line and by the words in it. "Account name: " passes, since the
// trailing space is trimmed. "Password for this account:" is turned down by its first word
// although it holds "account", and "Your name" fails for want of a colon or question mark.
bool AsksForName(std::string_view line) {
  const std::string_view text = TrimView(line);
  if (text.empty() || (text.back() != ':' && text.back() != '?')) return false;
  if (FindNoCase(text, "password") != std::string_view::npos) return false;
  return FindNoCase(text, "name") != std::string_view::npos || FindNoCase(text, "login") != std::string_view::npos ||
         FindNoCase(text, "account") != std::string_view::npos;
}

// The world's own name is not part of the key, so renaming a world does not lose its password. The
// server's letter case is levelled, but the character's is not: "Nell" and "nell" are two keys. An
// address that cannot be read is used as written, so a key can still be formed. Changing this
// format would leave the passwords already kept out of reach.
std::string PasswordKey(const World& world) {
  ServerAddressReading reading = ReadServerAddress(world.address);
  const std::string server = reading.address ? ToLower(reading.address->HostPort()) : Trim(world.address);
  return world.character + " at " + server;
}

// Gives the first problem found, or no value when the world can be saved. `others` must not hold
// the world itself, or an edit that keeps the name would be refused as a duplicate.
std::optional<std::string> WorldProblem(const World& world, const std::vector<World>& others) {
  if (TrimView(world.name).empty()) return "A world needs a name.";
  if (!IsValidUtf8(world.name) || !Storable(world.name)) {
    return "The name is too long for kelda.ini, or holds a control character.";
  }
  if (FindWorld(others, world.name) != nullptr) return "There is a world named " + Trim(world.name) + " already.";
  ServerAddressReading reading = ReadServerAddress(world.address);
  if (!reading.address) return "The address: " + reading.error;
  if (!Storable(world.address)) return "The address is too long for kelda.ini.";
  if (world.login != LoginKind::None && TrimView(world.character).empty()) {
    return "A login needs the character's name.";
  }
  // Checked even when the world has no login, as are the login command and the commands after
  // login: a field that is not used must still fit the file.
  if (!IsValidUtf8(world.character) || !Storable(world.character)) {
    return "The character's name is too long for kelda.ini, or holds a control character.";
  }
  if (world.login == LoginKind::Command && TrimView(world.loginCommand).empty()) {
    return "A login command is needed, such as " + std::string(kConnectForm) + ".";
  }
  if (!IsValidUtf8(world.loginCommand) || !Storable(world.loginCommand)) {
    return "The login command is too long for kelda.ini, or holds a control character.";
  }
  if (!IsValidUtf8(world.afterLogin) || !Storable(world.afterLogin)) {
    return "The commands after login are too long for kelda.ini, or hold a control character.";
  }
  return std::nullopt;
}

// `was` is the name the world had before the edit, empty for a new one. A name that is no longer
// in the list is treated as new, too. A problem is returned before anything is written, so the
// stored worlds then stay as they were.
std::optional<std::string> SaveWorld(Session& session, World world, const std::string& was,
                                     const SecretText& password) {
  world.name = Trim(world.name);
  world.address = Trim(world.address);
  world.character = Trim(world.character);
  world.loginCommand = Trim(world.loginCommand);
  world.afterLogin = Trim(world.afterLogin);
  std::vector<World> worlds = ReadWorlds(session.settings);
  auto place = was.empty() ? worlds.end()
                           : std::find_if(worlds.begin(), worlds.end(),
                                          [&was](const World& each) { return SameWorldName(each.name, was); });
  std::optional<World> before;
  std::vector<World> others = worlds;
  if (place != worlds.end()) {
    before = *place;
    // `place` belongs to the other vector, so its offset is carried over: the third world is
    // removed at offset 2 in both.
    others.erase(others.begin() + (place - worlds.begin()));
  }
  if (std::optional<std::string> problem = WorldProblem(world, others)) return problem;

  if (place != worlds.end()) {
    *place = world;
  } else {
    worlds.push_back(world);
  }
  WriteWorlds(session.settings, worlds);
  LoadLoginForms(session);

  // An empty password means that none was typed, and the one already kept is left alone.
  if (world.keepPassword && NeedsPassword(world) && !password.Empty()) KeepPassword(session, world, password);
  // A password the keyring keeps for no world any more goes.
  if (before) LetGoOfPassword(session, *before, worlds);
  return std::nullopt;
}

void DeleteWorld(Session& session, const std::string& name) {
  std::vector<World> worlds = ReadWorlds(session.settings);
  auto place = std::find_if(worlds.begin(), worlds.end(),
                            [&name](const World& each) { return SameWorldName(each.name, name); });
  if (place == worlds.end()) return;
  // Copied because erase destroys the entry, while its name and its key are still needed below. An
  // unknown name has already returned without a message.
  const World gone = *place;
  worlds.erase(place);
  WriteWorlds(session.settings, worlds);
  LoadLoginForms(session);
  Say(session, "The world " + gone.name + " is deleted.");
  // Comes after the erase, so that the deleted world is not counted among those still keeping the
  // password.
  LetGoOfPassword(session, gone, worlds);
}

}  // namespace kelda
