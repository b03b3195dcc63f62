// The rule that knows a login command: where its password stands, how it
// is kept and shown, and the login a form makes.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "session/LoginLines.h"

namespace kelda {
namespace {

struct Case {
  const char* command;
  const char* form;
  std::optional<std::string> masked;  // nothing: no login of that form
};

TEST(LoginLines, MasksThePasswordOfACommandInItsForm) {
  const std::vector<Case> cases = {
      {"connect Nell lantern7", "connect %n %p", "connect Nell ********"},
      {"CONNECT Nell lantern7", "connect %n %p", "CONNECT Nell ********"},
      {"  connect   Nell   lantern7  ", "connect %n %p", "  connect   Nell   ********  "},
      // An echo or a log line carries its line end.
      {"connect Nell lantern7\r\n", "connect %n %p", "connect Nell ********\r\n"},
      // The last place takes the rest: a password of several words.
      {"connect Nell two words", "connect %n %p", "connect Nell ********"},
      {"connect \"Nell Gwyn\" lantern7", "connect %n %p", "connect \"Nell Gwyn\" ********"},
      {"login Nell/lantern7 now", "login %n/%p now", "login Nell/******** now"},
      {"connect Nell", "connect %n %p", std::nullopt},
      {"connect", "connect %n %p", std::nullopt},
      {"connected Nell lantern7", "connect %n %p", std::nullopt},
      {"say connect Nell lantern7", "connect %n %p", std::nullopt},
      {"connect \"Nell lantern7", "connect %n %p", std::nullopt},
      {"100%% Nell x", "100%% %n %p", std::nullopt},
      {"100% Nell x", "100%% %n %p", "100% Nell ********"},
      // A form without a password holds none.
      {"connect guest", "connect guest", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MaskedLogin(c.command, std::vector<std::string>{c.form}), c.masked) << c.command << " / " << c.form;
  }
  EXPECT_EQ(PasswordIn("connect Nell lantern7", "connect %n %p"), (TextPlace{13, 8}));
}

TEST(LoginLines, OnlyAFormThatBeginsWithAWordOfItsOwnTellsTypedLoginsApart) {
  EXPECT_TRUE(TellsLoginsApart("connect %n %p"));
  EXPECT_TRUE(TellsLoginsApart("  login %n %p"));
  EXPECT_FALSE(TellsLoginsApart("%n %p")) << "every two-word command would be a login";
  EXPECT_FALSE(TellsLoginsApart("connect %n")) << "no password to keep out";
  EXPECT_FALSE(TellsLoginsApart(""));
}

TEST(LoginLines, AFormMakesTheLogin) {
  EXPECT_EQ(LoginCommand("connect %n %p", "Nell", "lantern7"), "connect Nell lantern7");
  EXPECT_EQ(LoginCommand("connect \"%n\" %p", "Nell Gwyn", "x"), "connect \"Nell Gwyn\" x");
  EXPECT_EQ(LoginCommand("%N: %P (100%%)", "Nell", "x"), "Nell: x (100%)");
  EXPECT_EQ(LoginCommand("login %n %p", "Nell", kPasswordMask), "login Nell ********");
}

}  // namespace
}  // namespace kelda
