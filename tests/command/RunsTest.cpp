// The rules of a PAUSE on the session core: the rest of its run waits for
// its timer, which the tests run out by hand, while every other run goes on.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <string>
#include <vector>

#include "command/CommandText.h"
#include "command/Dispatch.h"
#include "command/Runs.h"
#include "session/Session.h"
#include "support/CoreProgram.h"
#include "support/Lines.h"

namespace kelda {
namespace {

using Lines = std::vector<std::string>;

class PauseRules : public ::testing::Test {
 protected:
  test::CoreProgram program;
  Session& session = program.Start();
  const std::size_t before = test::Messages(session).size();

  // A typed line's run.
  void Run(const std::string& line) { RunCommands(session, CutCommandLine(line)); }
  // The program's lines since the test began.
  Lines Said() const {
    const Lines said = test::Messages(session);
    return Lines(said.begin() + static_cast<long>(before), said.end());
  }
  // What the events bring once the step under way is done.
  static void Events() { QCoreApplication::processEvents(); }
};

TEST_F(PauseRules, TheRestOfTheRunGoesOnWhenThePauseIsOverAndOtherRunsMeanwhile) {
  Run("#echo one;#pause 2;#echo two");
  EXPECT_EQ(Said(), (Lines{"one", "Pausing for 2 seconds"}));
  EXPECT_EQ(session.runs->Waiting(), 2000);
  Run("#echo meanwhile");
  EXPECT_EQ(Said().back(), "meanwhile") << "another run goes on at once";
  session.runs->EndWait();
  EXPECT_EQ(Said(), (Lines{"one", "Pausing for 2 seconds", "meanwhile", "Pause Over", "two"}));
  EXPECT_EQ(session.runs->Waiting(), -1);
}

TEST_F(PauseRules, APauseMetWhileAnotherWaitsIsHeldAndWaitsItsOwnTimeAfterIt) {
  Run("#pause 1;#echo first;#pause 0.25;#echo first again");
  Run("#echo before;#pause 0.5;#echo second");
  EXPECT_EQ(session.runs->Waiting(), 1000) << "the first pause is not stretched";
  session.runs->EndWait();
  // The run that waited goes on first, its own second pause included.
  EXPECT_EQ(session.runs->Waiting(), 250);
  session.runs->EndWait();
  Events();  // the held run goes on once no run is under way
  EXPECT_EQ(session.runs->Waiting(), 500);
  session.runs->EndWait();
  EXPECT_EQ(Said(), (Lines{"Pausing for 1 seconds", "before", "Pausing for 0.5 seconds after the pause under way",
                           "Pause Over", "first", "Pausing for 0.25 seconds", "Pause Over", "first again",
                           "Pausing for 0.5 seconds", "Pause Over", "second"}));
}

TEST_F(PauseRules, AFilePausesWithTheRestOfTheLineThatPlayedIt) {
  program.Write("f.txt", "#echo in file\r#pause 1\r#echo file after\r");
  Run("#read f.txt;#echo line after");
  EXPECT_EQ(Said(), (Lines{"in file", "Pausing for 1 seconds"}));
  session.runs->EndWait();
  EXPECT_EQ(Said(), (Lines{"in file", "Pausing for 1 seconds", "Pause Over", "file after",
                           "File f.txt has been played.", "line after"}));
  EXPECT_EQ(session.state.replay.replayDepth, 0);
}

TEST_F(PauseRules, AChangeOfConnectionStopsThePauseAndWhatIsHeldBehindIt) {
  program.Write("f.txt", "#pause 1\r#echo never from the file\r");
  Run("#read f.txt;#echo never");
  Run("#pause 0.5;#echo held");
  session.ConnectionChanged();
  Events();  // the pause stops once the change is done
  Events();  // and what was held behind it is dropped
  EXPECT_EQ(session.runs->Waiting(), -1);
  EXPECT_EQ(Said(), (Lines{"Pausing for 1 seconds", "Pausing for 0.5 seconds after the pause under way",
                           "Pause stopped: the connection has ended, and nothing after the pause is run.",
                           "File f.txt stopped: the connection has ended.",
                           "A pause held behind another is not run, nor what came after it: the connection has ended."}));
  EXPECT_EQ(session.state.replay.replayDepth, 0);
}

}  // namespace
}  // namespace kelda
