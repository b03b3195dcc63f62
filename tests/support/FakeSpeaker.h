#pragma once
// A speaker that writes down what it is asked to say, and says it is done
// only when the test says so, as a voice takes its time.

#include <QString>
#include <string>
#include <vector>

#include "speech/Narrator.h"
#include "speech/Speaker.h"

namespace kelda::test {

class FakeSpeaker : public Speaker {
 public:
  void Say(const QString& text) override { said.push_back(text.toStdString()); }
  void Stop() override { said.push_back("<stop>"); }
  bool ScreenReaderRunning() override { return screenReader; }

  // The utterance under way has been spoken.
  void Done() {
    if (narrator != nullptr) narrator->Finished();
  }
  // Everything waiting has been spoken.
  void DoneWithAll() {
    for (int i = 0; narrator != nullptr && narrator->Speaking() && i < 1000; ++i) narrator->Finished();
  }

  std::vector<std::string> said;
  bool screenReader = false;
  Narrator* narrator = nullptr;
};

}  // namespace kelda::test
