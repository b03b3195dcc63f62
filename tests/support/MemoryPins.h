#pragma once
// The accepted certificates kept in memory, in place of the settings file.

#include <map>
#include <optional>
#include <string>

#include "net/CertificateTrust.h"

namespace kelda::test {

class MemoryPins : public CertificatePins {
 public:
  std::optional<std::string> Find(const std::string& server) const override {
    auto found = pins.find(server);
    if (found == pins.end()) return std::nullopt;
    return found->second;
  }
  void Remember(const std::string& server, const std::string& fingerprint) override { pins[server] = fingerprint; }

  std::map<std::string, std::string> pins;
};

}  // namespace kelda::test
