// What the program tells of where its files are: --help and --version on the
// terminal, the About box, and the help page among the shipped files.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "flow/CommandLineOptions.h"
#include "flow/MainWindowCommands.h"
#include "support/CoreProgram.h"

namespace kelda {
namespace {

// A case holds the arguments, the folders and the pieces of text the answer must contain. An empty
// list means AnswerOnTerminal gives no value at all, as for a server address, no arguments or the
// unknown --helpful.
TEST(WhereFilesAre, HelpAndVersionAnswerOnTheTerminalAndAServerPlays) {
  const Places installed{false, "/home/nell/.config/kelda", "/home/nell/.local/share/kelda", "/usr/share/kelda"};
  const Places portable{true, "/games/kelda", "", "/games/kelda"};
  struct Case {
    std::vector<std::string> arguments;
    Places places;
    std::vector<std::string> said;  // in the answer; empty: nothing is answered
  } cases[] = {
      {{"--help"}, installed,
       {"Usage: kelda [SERVER]\n", "  --version", "Settings: /home/nell/.config/kelda/kelda.ini\n",
        "logs and command files: /home/nell/.local/share/kelda\n"}},
      {{"mud.example.org:4000", "-h"}, portable,
       {"Usage: kelda [SERVER]\n", "Settings: /games/kelda/kelda.ini\n", ": the folder it is started in\n"}},
      {{"--version"}, installed, {"kelda " KELDA_VERSION "\n"}},
      {{"mud.example.org:4000"}, installed, {}},
      {{"tls://mud.example.org:4000"}, installed, {}},
      {{}, installed, {}},
      // Only the whole option counts.
      {{"--helpful"}, installed, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.empty() ? "no arguments" : c.arguments.front());
    const std::optional<std::string> answer = AnswerOnTerminal(c.arguments, c.places);
    // This ends the test on a mismatch, because the loop below dereferences the answer when pieces
    // are expected.
    ASSERT_EQ(answer.has_value(), !c.said.empty());
    for (const std::string& part : c.said) EXPECT_NE(answer->find(part), std::string::npos) << part << *answer;
    // The search above would let extra text pass, so the version answer is compared whole: one
    // line with nothing around it.
    if (answer && c.arguments == std::vector<std::string>{"--version"}) {
      EXPECT_EQ(*answer, c.said.front());
    }
  }
}

TEST(WhereFilesAre, AboutNamesTheSettingsAndTheFolderOfThePlayersFiles) {
  test::CoreProgram program;
  Session& session = program.Start();
  AboutCommand(session);
  ASSERT_EQ(program.desktop.messages.size(), 1u);
  // The line ends in the pattern pin the layout: a blank line before Settings, and the path
  // running to the end of its line.
  EXPECT_NE(program.desktop.messages[0].text.find("\n\nSettings: " + program.folder + "/kelda.ini\n"),
            std::string::npos)
      << program.desktop.messages[0].text;
  // The expected folder is the working folder of the test process at this moment, so nothing may
  // change it between AboutCommand and this check.
  EXPECT_NE(program.desktop.messages[0].text.find("logs and command files: " +
                                                  std::filesystem::current_path().string()),
            std::string::npos);
}

TEST(WhereFilesAre, HelpOpensThePageAmongTheShippedFiles) {
  test::CoreProgram program;
  Session& session = program.Start();
  std::filesystem::create_directories(program.Path("share/docs"));
  program.Write("share/docs/kelda.html", "<html></html>");
  // Set after Start, so the command has to take the folder from the session when it is called.
  session.shippedFolder = program.Path("share");
  HelpContentsCommand(session);
  EXPECT_EQ(program.desktop.opened, std::vector<std::string>{program.Path("share/docs/kelda.html")});
}

}  // namespace
}  // namespace kelda
