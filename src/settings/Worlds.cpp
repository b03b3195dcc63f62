/*
 * Turns the numbered keys of the world section into a list of World values and back. Reading walks
 * the numbers up from 1 and stops at the first whose name key is missing, so writing numbers the
 * list afresh without gaps and then blanks the numbers left over from a longer list. Lookups by
 * name compare a folded form, leaving the stored spelling as it was typed.
 */
#include "settings/Worlds.h"

#include <QString>

#include "platform/TextRules.h"
#include "settings/StoredText.h"

namespace kelda {

namespace {

// The keys of world number `number`: "World3", "World3Address", ...
struct WorldKeys {
  explicit WorldKeys(int number) : name("World" + Decimal(number)) {}
  std::string name;
  std::string Field(const char* field) const { return name + field; }
};

// WriteWorlds blanks a dropped world through this list, so a field added there must be added here
// too, or its old value stays in the file.
constexpr const char* kFields[] = {"Address", "Character", "Login", "LoginCommand", "AfterLogin", "KeepPassword"};

// A value as the player wrote it; empty when the key is missing.
std::string Value(SettingsStore& store, const std::string& key) {
  std::string value = ReadSetting(store, section::kWorlds, key);
  return IsNoDefault(value) ? std::string() : Trim(value);
}

void Put(SettingsStore& store, const std::string& key, std::string_view value) {
  WriteSetting(store, section::kWorlds, key, StoredForm(value));
}

// Decodes UTF-8 before folding, so letters beyond ASCII match in either case too: " NELL'S Mush "
// and "nell's mush" fold alike.
QString Folded(std::string_view name) {
  return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())).trimmed().toCaseFolded();
}

}  // namespace

LoginKind ReadLoginKind(std::string_view text) {
  if (EqualsNoCase(TrimView(text), "Prompts")) return LoginKind::Prompts;
  if (EqualsNoCase(TrimView(text), "Command")) return LoginKind::Command;
  return LoginKind::None;
}

std::string_view LoginKindText(LoginKind kind) {
  switch (kind) {
    case LoginKind::Prompts: return "Prompts";
    case LoginKind::Command: return "Command";
    case LoginKind::None: break;
  }
  return "None";
}

bool NeedsPassword(const World& world) {
  if (world.login == LoginKind::Prompts) return true;
  return world.login == LoginKind::Command && world.loginCommand.find("%p") != std::string::npos;
}

std::vector<World> ReadWorlds(SettingsStore& store) {
  std::vector<World> worlds;
  for (int number = 1; number <= kMostWorlds; ++number) {
    const WorldKeys keys(number);
    const std::string name = ReadSetting(store, section::kWorlds, keys.name);
    if (IsNoDefault(name)) break;
    World world;
    world.name = Trim(name);
    // An emptied name leaves a gap, not an end: with World2 blank, World3 is still read.
    if (world.name.empty()) continue;
    world.address = Value(store, keys.Field("Address"));
    world.character = Value(store, keys.Field("Character"));
    world.login = ReadLoginKind(Value(store, keys.Field("Login")));
    // An empty or missing form leaves the default from World in place.
    if (std::string form = Value(store, keys.Field("LoginCommand")); !form.empty()) world.loginCommand = form;
    world.afterLogin = Value(store, keys.Field("AfterLogin"));
    world.keepPassword = ReadTruth(Value(store, keys.Field("KeepPassword")), false);
    worlds.push_back(std::move(world));
  }
  return worlds;
}

void WriteWorlds(SettingsStore& store, const std::vector<World>& worlds) {
  // Held across both loops, so the new worlds and the blanked leftovers reach the file together.
  HeldSettings held(store);
  int number = 1;
  for (const World& world : worlds) {
    const WorldKeys keys(number++);
    Put(store, keys.name, world.name);
    Put(store, keys.Field("Address"), world.address);
    Put(store, keys.Field("Character"), world.character);
    Put(store, keys.Field("Login"), LoginKindText(world.login));
    Put(store, keys.Field("LoginCommand"), world.loginCommand);
    Put(store, keys.Field("AfterLogin"), world.afterLogin);
    Put(store, keys.Field("KeepPassword"), world.keepPassword ? "1" : "0");
  }
  // The numbers after the last world keep nothing of the worlds they held.
  for (; number <= kMostWorlds; ++number) {
    const WorldKeys keys(number);
    // Going from five worlds to three, this loop blanks 4 and 5 and stops at 6, which has no name
    // key.
    if (IsNoDefault(ReadSetting(store, section::kWorlds, keys.name))) break;
    Put(store, keys.name, "");
    for (const char* field : kFields) {
      // Blanks just the fields that exist, so no new empty keys appear.
      if (!IsNoDefault(ReadSetting(store, section::kWorlds, keys.Field(field)))) Put(store, keys.Field(field), "");
    }
  }
}

bool SameWorldName(std::string_view one, std::string_view other) { return Folded(one) == Folded(other); }

// Returns the first match, as a pointer into the caller's vector: it dangles once that vector is
// changed or destroyed. A blank name finds nothing.
const World* FindWorld(const std::vector<World>& worlds, std::string_view name) {
  const QString wanted = Folded(name);
  if (wanted.isEmpty()) return nullptr;
  for (const World& world : worlds) {
    if (Folded(world.name) == wanted) return &world;
  }
  return nullptr;
}

}  // namespace kelda
