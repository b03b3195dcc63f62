// What the settings windows write must read back from kelda.ini exactly as
// it was typed, whatever the store trims or unquotes.

#include "settings/StoredText.h"

#include <gtest/gtest.h>

#include "session/Session.h"
#include "settings/Settings.h"
#include "support/CoreProgram.h"

namespace kelda {
namespace {

TEST(StoredText, EveryTextReadsBackAsTyped) {
  test::CoreProgram program;
  Session& session = program.Start();
  // Blanks at the ends, quotes that pair, stand alone or don't match, and signs with a meaning in
  // an ini file. The last two are at the limit: 254 characters, and 1 + 252 + 1 with blanks
  // around.
  const std::string texts[] = {
      "", "look", " look", "look ", "\tlook", "  ", "\"", "'", "\"\"", "''", "\"look\"", "'look'",
      "\"look", "look\"", "\"look'", " \"look\" ", "say \"hi\"", "a=b", ";not a comment",
      std::string(254, 'x'), " " + std::string(252, 'x') + " ",
  };
  for (const std::string& text : texts) {
    // Only the writing side converts; ReadSetting alone must give back the typed text.
    WriteSetting(session.settings, "FunctionKeys", "F9", StoredForm(text));
    EXPECT_EQ(ReadSetting(session.settings, "FunctionKeys", "F9"), text) << "[" << text << "]";
  }
  EXPECT_EQ(StoredForm("look"), "look") << "plain text is written as it stands";
}

TEST(StoredText, TheSettingsHoldLatin1WithoutLineBreaksUpTo254Characters) {
  EXPECT_TRUE(FitsTheSettings(QString::fromLatin1("caf\xe9 \xff")));
  EXPECT_TRUE(FitsTheSettings(QString(254, 'x')));
  EXPECT_FALSE(FitsTheSettings(QString(255, 'x')));
  // The euro sign lies outside Latin-1, so the text is refused although it is short.
  EXPECT_FALSE(FitsTheSettings(QString::fromUtf8("5€")));
  EXPECT_FALSE(FitsTheSettings("a\nb"));
  EXPECT_FALSE(FitsTheSettings("a\rb"));
  // The NUL is added as a QChar because a plain literal would end at it.
  EXPECT_FALSE(FitsTheSettings(QString("a") + QChar(0) + "b"));
}

}  // namespace
}  // namespace kelda
