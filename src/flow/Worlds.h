#pragma once
// Playing a world of the world list: connecting to it with its password
// (from the desktop's keyring, or asked), logging in when the connection is
// made and each time it is made again, and the list's own commands (add,
// edit, delete) that the world windows call.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Wipe.h"
#include "settings/Worlds.h"

namespace kelda {

class Session;

// Reads the rule of typed logins afresh: the worlds' login forms, and
// "connect %n %p" with [Commands] HideConnectPassword=1.
void LoadLoginForms(Session& session);

// Connects to the world named so (in any case). Its password comes first:
// from the keyring when the world keeps it there, otherwise (or when no
// keyring answers, which the terminal says with why) from a box, once for
// this connection and the connections made again after it. Nothing changes
// when the player cancels the box, or keeps the connection there is.
void ConnectToWorld(Session& session, const std::string& name);
// Whether the text names a world of the list: what `kelda TEXT` and the
// server box then connect to, before any server of that name.
bool NamesWorld(Session& session, std::string_view text);

// What the terminal says when the program asks where to play.
inline constexpr std::string_view kWhereToPlay =
    "Not connected: File > Worlds lists the games you play, File > Connect connects to a server.";
// Started with no server and [Connection] AskAtStart=1: the world list, or
// the server box while there is no world.
void AskWhereToPlay(Session& session);

// A connection was made: a world's login goes out (a command at once; a
// name and a password when the game asks for them), then its commands
// after login.
void LogInOnConnect(Session& session);
// What the game's lines asked, while a world's login is under way: its name,
// its password (a "Password:" line, or the game taking the echo once the
// name went). True when the login answered the password, so that the
// password box is not asked too.
bool AnswerLoginPrompts(Session& session, bool namePrompt, bool passwordPrompt, bool echoTaken);
// A game line that asks for the character's name: it ends in ":" or "?" and
// speaks of a name, a login or an account ("By what name do you wish to be
// known?", "Login:").
bool AsksForName(std::string_view line);

// Under what the keyring keeps the world's password: its character and its
// server, so that a world renamed keeps it.
std::string PasswordKey(const World& world);
// What is wrong with a world about to be saved, as a sentence, or nothing.
std::optional<std::string> WorldProblem(const World& world, const std::vector<World>& others);
// Saves a new world (`was` empty) or the world that was named `was`. A
// password given goes to the keyring when the world keeps it; a world that
// no longer keeps its password has it taken out. The keyring's answers are
// told in the terminal when they come. A problem leaves the list as it was
// and is returned.
std::optional<std::string> SaveWorld(Session& session, World world, const std::string& was,
                                     const SecretText& password);
// Deletes the world, and the password the keyring keeps for it.
void DeleteWorld(Session& session, const std::string& name);

}  // namespace kelda
