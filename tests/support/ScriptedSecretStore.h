#pragma once
// A keyring that tests script: it keeps secrets in memory and answers from
// the event loop, as the desktop's does, or, when it stands for a desktop
// without one, answers every call with the error a missing keyring gives.
// Every call is recorded.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/SecretStore.h"

namespace kelda::test {

class ScriptedSecretStore : public SecretStore {
 public:
  ScriptedSecretStore();
  ~ScriptedSecretStore() override;

  void Read(const std::string& key, Answered answered) override;
  void Write(const std::string& key, const SecretText& secret, Answered answered) override;
  void Remove(const std::string& key, Answered answered) override;

  // False: no keyring answers.
  bool available = true;
  std::map<std::string, std::string> kept;
  // "read KEY", "write KEY", "remove KEY", in order.
  std::vector<std::string> calls;
  // The answers not yet given.
  int Pending() const { return pending_; }

 private:
  void Answer(Answered answered, SecretAnswer answer);

  int pending_ = 0;
  std::shared_ptr<bool> alive_;
};

}  // namespace kelda::test
