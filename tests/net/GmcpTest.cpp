/*
 * Checks how a GMCP message is split into a package name and JSON data, and how gauge readings are
 * taken from that data. ReadGmcp gives nothing for a malformed message, and the vitals test sends
 * its JSON through it first, so ReadVitals sees data in the form a real message gives.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include "net/Gmcp.h"

namespace kelda {
namespace {

// Data may be missing, which reads as Undefined, or be a bare number or text. Two values are
// refused: "1,2" would pass as an array if merely put between brackets, and "1],[2" would close
// such a bracket early.
TEST(Gmcp, AMessageIsItsPackageAndItsJson) {
  struct Case {
    std::string message;
    bool read;
    std::string package;
    QJsonValue data;
  } cases[] = {
      {"Char.Vitals {\"hp\":10}", true, "Char.Vitals", QJsonObject{{"hp", 10}}},
      {"Core.Ping", true, "Core.Ping", QJsonValue(QJsonValue::Undefined)},
      {"Char.Name \"Bob\"", true, "Char.Name", "Bob"},
      {"Core.Goodbye   42 ", true, "Core.Goodbye", 42},
      {"Room.Exits [\"n\",\"s\"]", true, "Room.Exits", QJsonArray{"n", "s"}},
      {"Comm.Channel \"caf\xc3\xa9\"", true, "Comm.Channel", QString::fromUtf8("caf\xc3\xa9")},
      {"Char.Vitals {\"hp\":", false, "", {}},
      {"Char.Vitals 1,2", false, "", {}},
      {"Char.Vitals 1],[2", false, "", {}},
      {"", false, "", {}},
      {" {\"hp\":1}", false, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const std::optional<GmcpMessage> message = ReadGmcp(c.message);
    // Must be an ASSERT, as the lines below dereference the optional.
    ASSERT_EQ(message.has_value(), c.read);
    if (!c.read) continue;
    EXPECT_EQ(message->package, c.package);
    EXPECT_EQ(message->data, c.data);
  }
  // Names match without regard to case but only as a whole: a longer name with the same beginning
  // is another package.
  EXPECT_TRUE(IsPackage(*ReadGmcp("char.vitals {}"), "Char.Vitals"));
  EXPECT_FALSE(IsPackage(*ReadGmcp("Char.VitalsX {}"), "Char.Vitals"));
}

TEST(Gmcp, VitalsAreReadInTheirCommonShapes) {
  VitalsFields ire;
  // Only the third gauge is named here; the rows with default fields show that hp/maxhp and
  // mp/maxmp are known already.
  ire.gauges[2] = {"ep", "maxep"};
  VitalsFields named;
  named.gauges = {{{"health", ""}, {"mana", "manamax"}, {"moves", "maxmoves"}}};
  using Reading = std::array<std::pair<std::optional<double>, std::optional<double>>, 3>;
  // A missing reading must stay distinct from 0. Blanks around a number are accepted, so " 4800 "
  // reads as 4800, but "12abc" gives nothing rather than 12.
  const std::optional<double> none;
  struct Case {
    const char* what;
    std::string json;
    VitalsFields fields;
    Reading reading;
  } cases[] = {
      {"numbers", R"({"hp":45,"maxhp":50,"mp":12,"maxmp":30})", {}, {{{45, 50}, {12, 30}, {none, none}}}},
      {"numbers as texts", R"({"hp":"4500","maxhp":" 4800 ","mp":"3.5","maxmp":"30","ep":"7","maxep":"9"})", ire,
       {{{4500, 4800}, {3.5, 30}, {7, 9}}}},
      {"some missing", R"({"hp":45})", {}, {{{45, none}, {none, none}, {none, none}}}},
      {"not numbers are not 0", R"({"hp":"lots","maxhp":null,"mp":true,"maxmp":"12abc"})", {},
       {{{none, none}, {none, none}, {none, none}}}},
      {"other field names", R"({"health":9,"mana":1,"manamax":2,"moves":3,"maxmoves":4})", named,
       {{{9, none}, {1, 2}, {3, 4}}}},
      {"not an object", "[45,50]", {}, {{{none, none}, {none, none}, {none, none}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<GmcpMessage> message = ReadGmcp("Char.Vitals " + c.json);
    ASSERT_TRUE(message.has_value());
    const std::array<GaugeReading, 3> read = ReadVitals(message->data, c.fields);
    for (std::size_t gauge = 0; gauge < 3; ++gauge) {
      // Optionals compare equal when both are empty, so this also checks the readings that must be
      // missing.
      EXPECT_EQ(read[gauge].value, c.reading[gauge].first) << "gauge " << gauge;
      EXPECT_EQ(read[gauge].maximum, c.reading[gauge].second) << "gauge " << gauge;
    }
  }
}

}  // namespace
}  // namespace kelda
