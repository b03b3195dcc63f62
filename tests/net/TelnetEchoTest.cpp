// The game takes over the echo to ask for a password: with the shipped
// kelda.ini, what the player types meanwhile is masked in the real command
// line and found nowhere afterwards.

#include <gtest/gtest.h>

#include <QListWidget>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/Session.h"
#include "net/Receive.h"
#include "support/Ini.h"
#include "support/Network.h"
#include "terminal/Terminal.h"
#include "ui/Statform.h"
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

TEST(TelnetEcho, APasswordAskedByEchoIsMaskedAndFoundNowhere) {
  std::string ini = test::IniWith("Switches", "Logging", "1", test::ShippedIni());
  test::ConnectedProgram connected("Welcome\r\nWhat is your secret word? " + kWillEcho, ini);
  Session& session = *connected.session;
  CommandLineBox* box = WindowsOf(session).statform->sendtextbox;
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
    const std::string_view text = lines.text(line);
    EXPECT_EQ(text.find("hunter2"), std::string_view::npos) << text;
    lookEchoed = lookEchoed || text.find("look") != std::string_view::npos;
  }
  EXPECT_TRUE(lookEchoed) << "a command typed once the game echoes no more is echoed as before";
  const QListWidget& history = *WindowsOf(session).history->HistoryBox;
  ASSERT_EQ(history.count(), 1);
  EXPECT_EQ(history.item(0)->text(), "look");
  for (const std::string& recalled : session.state.commandLine.recallBuffer) EXPECT_NE(recalled, "hunter2");
  EXPECT_TRUE(connected.program.desktop.inputs.empty()) << "no password box: the game asked by its echo";

  // Nothing in the program folder (the log, kelda.ini, the history) holds it.
  test::PumpFor(200);
  EXPECT_NE(connected.program.Read("log.txt").find("You are in."), std::string::npos);
  EXPECT_EQ(EveryFile(connected.program.folder).find("hunter2"), std::string::npos);
}

TEST(TelnetEcho, WithNegotiationALineEndingInPasswordColonOpensNoBox) {
  const std::string negotiating = test::IniWith("Telnet", "Negotiate", "1", test::DefaultIni());
  test::ConnectedProgram connected("Bob says: tell me your password:\r\n", negotiating);
  ASSERT_TRUE(connected.WaitForLines(1));
  test::PumpFor(kUnmarkedPromptQuietMs + 2 * kPromptQuietMs);
  EXPECT_TRUE(connected.program.desktop.inputs.empty());

  // With the game's echo switched off, the line rule is all that hides a
  // password, so it stays.
  test::ConnectedProgram noEcho("Password:\r\n", test::IniWith("Telnet", "ECHO", "0", negotiating));
  EXPECT_TRUE(test::PumpUntil([&] { return noEcho.program.desktop.inputs.size() == 1; }));
}

}  // namespace
}  // namespace kelda
