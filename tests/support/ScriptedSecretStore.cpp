/*
 * Plays a keyring from a map in memory. Read, Write and Remove note the call and act on the map at
 * once; only the answer is put off, through Answer, to a later turn of the event loop. A Read that
 * follows a Write therefore sees the new secret even before the Write has been answered.
 */
#include "support/ScriptedSecretStore.h"

#include <QTimer>
#include <memory>
#include <utility>

namespace kelda::test {

namespace {

SecretAnswer Refused() {
  SecretAnswer answer;
  answer.outcome = SecretAnswer::Outcome::NoAnswer;
  answer.why = "The name org.freedesktop.secrets was not provided by any .service files";
  return answer;
}

SecretAnswer WithOutcome(SecretAnswer::Outcome outcome) {
  SecretAnswer answer;
  answer.outcome = outcome;
  return answer;
}

}  // namespace

ScriptedSecretStore::ScriptedSecretStore() : alive_(std::make_shared<bool>(true)) {}

ScriptedSecretStore::~ScriptedSecretStore() = default;

// Needs a running event loop in the calling thread; until it turns, the answer counts as pending.
void ScriptedSecretStore::Answer(Answered answered, SecretAnswer answer) {
  ++pending_;
  std::weak_ptr<bool> alive = alive_;
  // The lambda's own captures are const when it runs; going through a pointer lets the answer
  // still be moved out.
  auto shared = std::make_shared<SecretAnswer>(std::move(answer));
  QTimer::singleShot(0, [this, alive, answered = std::move(answered), shared] {
    // The store held the only strong reference, so an expired one means it is gone: the answer is
    // dropped and `this` is not touched.
    if (alive.expired()) return;
    // Counted down before the call, so a handler that asks Pending() does not find its own answer
    // in it.
    --pending_;
    answered(std::move(*shared));
  });
}

void ScriptedSecretStore::Read(const std::string& key, Answered answered) {
  calls.push_back("read " + key);
  if (!available) return Answer(std::move(answered), Refused());
  auto found = kept.find(key);
  if (found == kept.end()) return Answer(std::move(answered), WithOutcome(SecretAnswer::Outcome::Missing));
  SecretAnswer answer = WithOutcome(SecretAnswer::Outcome::Done);
  answer.secret = SecretText(found->second);
  Answer(std::move(answered), std::move(answer));
}

void ScriptedSecretStore::Write(const std::string& key, const SecretText& secret, Answered answered) {
  calls.push_back("write " + key);
  if (!available) return Answer(std::move(answered), Refused());
  kept[key] = secret.Text();
  Answer(std::move(answered), WithOutcome(SecretAnswer::Outcome::Done));
}

void ScriptedSecretStore::Remove(const std::string& key, Answered answered) {
  calls.push_back("remove " + key);
  // An unavailable store leaves the map as it was, though the call has been recorded.
  if (!available) return Answer(std::move(answered), Refused());
  const bool had = kept.erase(key) > 0;
  Answer(std::move(answered), WithOutcome(had ? SecretAnswer::Outcome::Done : SecretAnswer::Outcome::Missing));
}

}  // namespace kelda::test
