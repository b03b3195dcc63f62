#pragma once
// A desktop's session bus of the test's own, and on it, when asked, a GNOME
// keyring (the Secret Service) whose files are in the test's folder. The bus
// starts no service of its own accord, so nothing else (the desktop's own
// keyring above all) is started for the test. The test process speaks to
// this bus from then on. Every start is bounded in time, and both programs
// are ended by their process when the bus goes.

#include <QProcess>
#include <string>

namespace kelda::test {

class SessionBus {
 public:
  enum class Keyring { None, Running };
  explicit SessionBus(Keyring keyring);
  ~SessionBus();
  SessionBus(const SessionBus&) = delete;
  SessionBus& operator=(const SessionBus&) = delete;

  // Why the bus or the keyring is not there, in words; empty when all is up.
  const std::string& Problem() const { return problem_; }
  // The folder the keyring keeps its files in.
  std::string KeyringFolder() const { return folder_ + "/data/keyrings"; }

 private:
  bool StartBus();
  bool StartKeyring();

  std::string folder_;
  std::string problem_;
  QProcess bus_;
  QProcess keyring_;
  QByteArray previousAddress_;
};

}  // namespace kelda::test
