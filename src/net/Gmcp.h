#pragma once
// GMCP messages as the game sends them, "Package.Name json", read with Qt's
// JSON classes, and the gauge values of Char.Vitals in the shapes games use.

#include <QJsonValue>
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace kelda {

struct GmcpMessage {
  std::string package;  // "Char.Vitals"; games differ in letter case
  QJsonValue data;      // undefined when the message carries none
};

// Nothing when the message names no package or its data is not JSON.
std::optional<GmcpMessage> ReadGmcp(std::string_view message);
// Package names compare without regard to case.
bool IsPackage(const GmcpMessage& message, std::string_view package);

// Which fields of Char.Vitals feed the three gauges (HP, MP, CR), each with
// the field of its maximum; an empty name is not read.
struct VitalsFields {
  struct Gauge {
    std::string value;
    std::string maximum;
  };
  std::array<Gauge, 3> gauges{{{"hp", "maxhp"}, {"mp", "maxmp"}, {"", ""}}};
};
struct GaugeReading {
  std::optional<double> value;
  std::optional<double> maximum;
};
// Numbers and texts that hold just a number ("4500") are read; a field that
// is missing or holds anything else reads as nothing, never as 0.
std::array<GaugeReading, 3> ReadVitals(const QJsonValue& data, const VitalsFields& fields);

}  // namespace kelda
