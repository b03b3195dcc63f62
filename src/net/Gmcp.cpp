/*
 * Splits a GMCP message into package name and JSON value, and turns an object's fields into gauge
 * readings. ReadGmcp refuses malformed messages as a whole, while ReadVitals judges each field by
 * itself, so one bad field leaves the others readable. Nothing is kept between calls.
 */
#include "net/Gmcp.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <charconv>
#include <cmath>

#include "platform/TextRules.h"

namespace kelda {

std::optional<GmcpMessage> ReadGmcp(std::string_view message) {
  // Without a blank, the whole message is the package name and data stays undefined; a message
  // that starts with a blank has an empty name and is refused.
  const std::size_t blank = message.find(' ');
  GmcpMessage read{{}, QJsonValue(QJsonValue::Undefined)};
  read.package = Trim(message.substr(0, blank));
  if (read.package.empty()) return std::nullopt;
  const std::string_view json = blank == std::string_view::npos ? std::string_view() : TrimView(message.substr(blank + 1));
  if (json.empty()) return read;
  // Qt reads a document of an object or an array; a message may hold a
  // bare number or text, so it is read as the one element of an array.
  QByteArray wrapped;
  wrapped.reserve(static_cast<qsizetype>(json.size()) + 2);
  wrapped.append('[').append(json.data(), static_cast<qsizetype>(json.size())).append(']');
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(wrapped, &error);
  // The size check refuses data that is valid only inside the added brackets: "1,2" becomes [1,2],
  // two elements, while "4500" becomes [4500] and passes.
  if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1) {
    return std::nullopt;
  }
  read.data = document.array().at(0);
  return read;
}

bool IsPackage(const GmcpMessage& message, std::string_view package) {
  return EqualsNoCase(message.package, package);
}

namespace {

std::optional<double> ReadNumber(const QJsonValue& value) {
  if (value.isDouble()) return value.toDouble();
  if (!value.isString()) return std::nullopt;
  const std::string text = Trim(value.toString().toStdString());
  double number = 0;
  auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), number);
  // The number must fill the whole text: "45/100" stops at the slash and gives nothing. from_chars
  // also accepts "inf" and "nan", hence the finite check.
  if (text.empty() || problem != std::errc() || end != text.data() + text.size() || !std::isfinite(number)) {
    return std::nullopt;
  }
  return number;
}

std::optional<double> ReadField(const QJsonObject& object, const std::string& field) {
  if (field.empty()) return std::nullopt;
  return ReadNumber(object.value(QString::fromStdString(field)));
}

}  // namespace

std::array<GaugeReading, 3> ReadVitals(const QJsonValue& data, const VitalsFields& fields) {
  std::array<GaugeReading, 3> readings;
  if (!data.isObject()) return readings;
  const QJsonObject object = data.toObject();
  for (std::size_t gauge = 0; gauge < readings.size(); ++gauge) {
    // With the default fields, {"hp":"4500","maxhp":5000} gives 4500 of 5000 for the first gauge
    // and nothing for the other two.
    readings[gauge].value = ReadField(object, fields.gauges[gauge].value);
    readings[gauge].maximum = ReadField(object, fields.gauges[gauge].maximum);
  }
  return readings;
}

}  // namespace kelda
