#pragma once
// The world list: the games the player plays, each with its address, its
// character and how the character logs in, kept in kelda.ini's [Worlds]
// section. A password is never kept there: only whether the desktop's
// keyring keeps it.
//
// Every text of a world is a value, never a key, so a name may hold any
// character kelda.ini keeps in a value ("=", "[", "]", ";", quotes, letters
// of any alphabet, as UTF-8). The keys are numbered:
//
//   [Worlds]
//   World1=Nell's MUSH
//   World1Address=tls://mush.example.org:4201
//   World1Character=Nell
//   World1Login=Command
//   World1LoginCommand=connect %n %p
//   World1AfterLogin=+who;look
//   World1KeepPassword=1
//
// The list is read from World1 on, to the first number with no World key;
// a World key left empty (a world deleted) is passed over.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/Settings.h"

namespace kelda {

namespace section {
inline constexpr const char* kWorlds = "Worlds";
}  // namespace section

enum class LoginKind {
  None,     // the player logs in by hand
  Prompts,  // the name at the game's name prompt, the password at its password prompt
  Command,  // one command, such as "connect %n %p"
};

// The form a MUSH or a MUX logs in with: %n the character, %p the password.
inline constexpr std::string_view kConnectForm = "connect %n %p";

struct World {
  std::string name;
  std::string address;  // as the server box takes it
  std::string character;
  LoginKind login = LoginKind::None;
  std::string loginCommand{kConnectForm};
  std::string afterLogin;  // commands separated by ";", run once logged in
  bool keepPassword = false;  // the keyring keeps its password

  bool operator==(const World&) const = default;
};

// "None", "Prompts", "Command" as kelda.ini writes them; anything else reads
// as None.
LoginKind ReadLoginKind(std::string_view text);
std::string_view LoginKindText(LoginKind kind);

// Whether the world's login sends a password: the prompts always do, a
// command only when its form holds %p.
bool NeedsPassword(const World& world);

// The most worlds the list holds.
inline constexpr int kMostWorlds = 500;

std::vector<World> ReadWorlds(SettingsStore& store);
// Writes the list whole, in one write of kelda.ini, and empties the keys of
// the numbers it no longer uses.
void WriteWorlds(SettingsStore& store, const std::vector<World>& worlds);

// Names are the same in any case, as the command line and the server box
// take them ("kelda nell's mush").
bool SameWorldName(std::string_view one, std::string_view other);
const World* FindWorld(const std::vector<World>& worlds, std::string_view name);

}  // namespace kelda
