#pragma once
// The desktop's keyring through QtKeychain: the Secret Service (the GNOME
// keyring and its kind) or KWallet, whichever the desktop runs. Secrets are
// kept as text under the service "kelda"; nothing is ever written to a file
// of ours when no keyring answers: the answer says why instead.

#include <memory>
#include <string>

#include "platform/SecretStore.h"

namespace kelda {

class KeychainStore : public SecretStore {
 public:
  explicit KeychainStore(std::string service = "kelda");
  ~KeychainStore() override;

  void Read(const std::string& key, Answered answered) override;
  void Write(const std::string& key, const SecretText& secret, Answered answered) override;
  void Remove(const std::string& key, Answered answered) override;

 private:
  std::string service_;
  // While the store lives: the jobs under way answer only then.
  std::shared_ptr<bool> alive_;
};

}  // namespace kelda
