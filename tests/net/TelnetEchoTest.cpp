// The game takes over the echo to ask for a password: with the shipped
// kelda.ini, what the player types meanwhile is masked in the real command
// line and found nowhere afterwards.

#include <gtest/gtest.h>

#include <QListWidget>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "session/Session.h"
#include "net/Receive.h"
#include "support/Ini.h"
#include "support/Network.h"
#include "terminal/Terminal.h"
#include "ui/TerminalWindow.h"
#include "ui/Windows.h"
#include "ui/dialogs/HistoryWindow.h"

namespace kelda {
namespace {

using test::WindowsOf;

const std::string kWillEcho = "\xff\xfb\x01";
const std::string kWontEcho = "\xff\xfc\x01";
const std::string kDoEcho = "\xff\xfd\x01";

// Every file the program folder holds, read whole.
std::string EveryFile(const std::string& folder) {
  std::string all;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    all += std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return all;
}

// The password, once sent, is found nowhere: not on the screen, in the
// history window, the recall keys, nor any file of the program folder (the
// log, kelda.ini, the history).
void ExpectFoundNowhere(test::ConnectedProgram& connected, const std::string& password) {
  Session& session = *connected.session;
  const SearchedLines lines = session.terminal->Lines();
  for (std::uint64_t line = lines.first; line < lines.end; ++line) {
    const std::string_view text = lines.text(line);
    EXPECT_EQ(text.find(password), std::string_view::npos) << text;
  }
  const QListWidget& history = *WindowsOf(session).history->historyList;
  for (int row = 0; row < history.count(); ++row) EXPECT_NE(history.item(row)->text().toStdString(), password);
  for (const std::string& recalled : session.state.commandLine.recallBuffer) EXPECT_NE(recalled, password);
  test::PumpFor(200);
  EXPECT_EQ(EveryFile(connected.program.folder).find(password), std::string::npos);
}

TEST(TelnetEcho, APasswordAskedByEchoIsMaskedAndFoundNowhere) {
  std::string ini = test::IniWith("Switches", "Logging", "1", test::ShippedIni());
  test::ConnectedProgram connected("Welcome\r\nWhat is your secret word? " + kWillEcho, ini);
  Session& session = *connected.session;
  CommandLineBox* box = WindowsOf(session).terminalWindow->commandBox;
  ASSERT_TRUE(connected.WaitForServer(kDoEcho));
  ASSERT_TRUE(test::PumpUntil([&] { return box->echoMode() == QLineEdit::Password; }));

  connected.Type("hunter2");
  ASSERT_TRUE(connected.WaitForServer("hunter2\r\n"));
  EXPECT_TRUE(box->text().isEmpty());
  connected.server.Send(kWontEcho + "\r\nYou are in.\r\n");
  ASSERT_TRUE(test::PumpUntil([&] { return box->echoMode() == QLineEdit::Normal; }));
  connected.Type("look");
  ASSERT_TRUE(connected.WaitForServer("look\r\n"));

  // The screen shows the game's lines and the echo of "look", never the password.
  const SearchedLines lines = session.terminal->Lines();
  bool lookEchoed = false;
  for (std::uint64_t line = lines.first; line < lines.end; ++line) {
    lookEchoed = lookEchoed || lines.text(line).find("look") != std::string_view::npos;
  }
  EXPECT_TRUE(lookEchoed) << "a command typed once the game echoes no more is echoed as before";
  const QListWidget& history = *WindowsOf(session).history->historyList;
  ASSERT_EQ(history.count(), 1);
  EXPECT_EQ(history.item(0)->text(), "look");
  EXPECT_TRUE(connected.program.desktop.inputs.empty()) << "no password box: the game asked by its echo";
  ExpectFoundNowhere(connected, "hunter2");
  EXPECT_NE(connected.program.Read("log.txt").find("You are in."), std::string::npos);
}

// A line ending in "password:" that the game took no echo for asks in the
// masked password box, as it always did; a game that takes the echo for
// its prompt, before or just after it, gets the masked command line and no
// box.
TEST(TelnetEcho, APasswordLineTheGameTookNoEchoForOpensThePasswordBox) {
  const std::string shipped = test::IniWith("Switches", "Logging", "1", test::ShippedIni());
  struct Case {
    const char* what;
    std::string greeting;
    bool box;
    std::string ini;
  } cases[] = {
      {"no echo negotiated", "Welcome\r\nPassword: ", true, shipped},
      {"the echo given back before the prompt", kWillEcho + kWontEcho + "Password: ", true, shipped},
      {"the echo taken with the prompt", "Password: " + kWillEcho, false, shipped},
      {"the echo taken just after the prompt's line", "Password:\r\n" + kWillEcho, false, shipped},
      {"the game's echo switched off", "Password: " + kWillEcho, true, test::IniWith("Telnet", "ECHO", "0", shipped)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ConnectedProgram connected(c.greeting, c.ini);
    connected.program.desktop.inputAnswers.push_back("PlainPw4567");
    if (c.box) {
      ASSERT_TRUE(test::PumpUntil([&] { return connected.program.desktop.inputs.size() == 1; }));
      EXPECT_TRUE(connected.program.desktop.inputs[0].secret);
      EXPECT_EQ(connected.program.desktop.inputs[0].title, "Password requested");
    } else {
      ASSERT_TRUE(test::PumpUntil([&] { return connected.session->state.connection.typingSecret; }));
      test::PumpFor(kUnmarkedPromptQuietMs + 2 * kPromptQuietMs);
      ASSERT_TRUE(connected.program.desktop.inputs.empty());
      connected.Type("PlainPw4567");
    }
    ASSERT_TRUE(connected.WaitForServer("PlainPw4567\r\n"));
    connected.server.Send("\r\nYou are in.\r\n");
    ASSERT_TRUE(test::PumpUntil([&] { return connected.program.Read("log.txt").find("You are in.") != std::string::npos; }));
    ExpectFoundNowhere(connected, "PlainPw4567");
  }
}

}  // namespace
}  // namespace kelda
