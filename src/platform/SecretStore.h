#pragma once
// The desktop's store of secrets (its keyring: the Secret Service, or
// KWallet), where a world's password is kept when the player asks for it.
// A store answers later, from the event loop, never inside the call that
// asked: nothing waits for it. The real one is KeychainStore; tests use a
// scripted one.

#include <functional>
#include <string>

#include "platform/Wipe.h"

namespace kelda {

struct SecretAnswer {
  enum class Outcome {
    Done,       // read, written or removed
    Missing,    // the store answered and holds nothing under the key
    NoAnswer,   // no store answered, or it refused: `why` says what it said
  };
  Outcome outcome = Outcome::NoAnswer;
  SecretText secret;  // what a read found
  std::string why;

  bool Done() const { return outcome == Outcome::Done; }
};

class SecretStore {
 public:
  using Answered = std::function<void(SecretAnswer)>;
  virtual ~SecretStore() = default;

  // Each calls `answered` once, later. An answer that comes after the store
  // is gone never arrives.
  virtual void Read(const std::string& key, Answered answered) = 0;
  virtual void Write(const std::string& key, const SecretText& secret, Answered answered) = 0;
  virtual void Remove(const std::string& key, Answered answered) = 0;
};

}  // namespace kelda
