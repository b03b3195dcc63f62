/*
 * Checks how the text a player writes for a server is read into host, port and whether TLS is
 * used, and what is said when it cannot be. ReadServerAddress returns a reading that has either an
 * address and an empty error, or no address and a sentence for the player. The tests cover the
 * accepted forms, the way an address is written back, and the refusals word for word, so a change
 * to a message has to be made here as well.
 */
#include <gtest/gtest.h>

#include "net/ServerAddress.h"

namespace kelda {
namespace {

// One accepted text and the parts it must be read into; the host is expected without brackets,
// scheme or surrounding blanks.
struct Form {
  const char* written;
  const char* host;
  int port;
  bool tls;
};

TEST(ServerAddress, TheFormsPlayersWrite) {
  const Form forms[] = {
      {"mud.example.org:4000", "mud.example.org", 4000, false},
      {"10.0.0.1:23", "10.0.0.1", 23, false},
      // Blanks around the parts, as the command line has always taken them.
      {"  10.0.0.1 : 23 ", "10.0.0.1", 23, false},
      {"localhost:65535", "localhost", 65535, false},
      {"Mud.Example.ORG:1", "Mud.Example.ORG", 1, false},
      {"[::1]:4000", "::1", 4000, false},
      {"[2001:db8::7]:23", "2001:db8::7", 23, false},
      {"[fe80::1%eth0]:4000", "fe80::1%eth0", 4000, false},
      {"[fe80::1%2]:4000", "fe80::1%2", 4000, false},
      {"[fe80::1%br-lan.7_x]:4000", "fe80::1%br-lan.7_x", 4000, false},
      {"tls://mud.example.org:4000", "mud.example.org", 4000, true},
      {"TLS://[::1]:6697", "::1", 6697, true},
      {"telnet://mud.example.org:23/", "mud.example.org", 23, false},
      {"my_mud:4000", "my_mud", 4000, false},
  };
  for (const Form& form : forms) {
    SCOPED_TRACE(form.written);
    ServerAddressReading reading = ReadServerAddress(form.written);
    // Has to stop the test when there is no address, as the lines below dereference it.
    ASSERT_TRUE(reading.address) << reading.error;
    EXPECT_EQ(reading.error, "");
    EXPECT_EQ(reading.address->host, form.host);
    EXPECT_EQ(reading.address->port, form.port);
    EXPECT_EQ(reading.address->tls, form.tls);
    // What the program writes back reads as the same server.
    EXPECT_EQ(ReadServerAddress(reading.address->Text()).address, reading.address);
  }
}

TEST(ServerAddress, HowTheProgramNamesTheServer) {
  EXPECT_EQ(ReadServerAddress("tls://[::1]:4000").address->HostPort(), "[::1]:4000");
  EXPECT_EQ(ReadServerAddress("tls://[::1]:4000").address->Text(), "tls://[::1]:4000");
  EXPECT_EQ(ReadServerAddress(" telnet://mud.example.org:23 ").address->Text(), "mud.example.org:23");
}

TEST(ServerAddress, AFormThatNamesNoServerSaysWhyInWords) {
  const std::pair<const char*, const char*> refusals[] = {
      {"", "No server given: write it as host:port, for example mud.example.org:4000."},
      {"   ", "No server given: write it as host:port, for example mud.example.org:4000."},
      {"mud.example.org", "'mud.example.org' has no port: write it after a ':', for example mud.example.org:4000."},
      {"mud.example.org:", "'mud.example.org:' has no port: write it after a ':', for example mud.example.org:4000."},
      {"mud.example.org 4000",
       "'mud.example.org 4000' has no ':' before the port: write the two joined, as in mud.example.org:4000."},
      {":23", "':23' has no host before the port: write it as host:port, for example mud.example.org:4000."},
      {"mud.example.org:abc", "'abc' is not a port: a port is a whole number from 1 to 65535."},
      {"mud.example.org:0", "'0' is not a port: a port is a whole number from 1 to 65535."},
      {"mud.example.org:65536", "'65536' is not a port: a port is a whole number from 1 to 65535."},
      {"mud.example.org:-1", "'-1' is not a port: a port is a whole number from 1 to 65535."},
      {"mud.example.org:4000.5", "'4000.5' is not a port: a port is a whole number from 1 to 65535."},
      {"mud.example.org:99999999999999999999",
       "'99999999999999999999' is not a port: a port is a whole number from 1 to 65535."},
      {"::1:4000", "'::1:4000' looks like an IPv6 address: put it in brackets, as in [::1]:4000."},
      {"[::1]", "'[::1]' has no port: write it after a ':', for example mud.example.org:4000."},
      {"[::1]4000", "'[::1]4000' needs a ':' between the ']' and the port, as in [::1]:4000."},
      {"[::1:4000", "'[::1:4000' opens a '[' it does not close: write an IPv6 address as [2001:db8::7]:4000."},
      {"[mud.example.org]:4000", "'mud.example.org' in brackets is not an IPv6 address."},
      // A zone is an interface, and an address ends at its own end.
      {"[fe80::1%a b]:4000",
       "'a b' after the '%' is not a network interface: write its name or number, as in [fe80::1%eth0]:4000."},
      {"[::1%]:4000",
       "'' after the '%' is not a network interface: write its name or number, as in [fe80::1%eth0]:4000."},
      {"[fe80::1%averyveryverylong0]:4000",
       "'averyveryverylong0' after the '%' is not a network interface: write its name or number, as in "
       "[fe80::1%eth0]:4000."},
      {"telnet://[::1%x://y]:4000",
       "'x://y' after the '%' is not a network interface: write its name or number, as in [fe80::1%eth0]:4000."},
      {"mud example.org:4000",
       "'mud example.org' is not a host name: a host name holds only letters, digits, '-' and '.'."},
      {"mud\x01.org:4000",
       "'mud\x01.org' is not a host name: a host name holds only letters, digits, '-' and '.'."},
      {"ssh://mud.example.org:22",
       "'ssh://' is not a kind of connection this program makes: write host:port, or tls://host:port for an "
       "encrypted one."},
      {"tls://", "No server given after 'tls://': write it as tls://host:port."},
  };
  for (const auto& [written, error] : refusals) {
    SCOPED_TRACE(written);
    ServerAddressReading reading = ReadServerAddress(written);
    EXPECT_FALSE(reading.address);
    // Compares the characters, since the error is a string object, so the sentences must match
    // exactly.
    EXPECT_EQ(reading.error, error);
  }
  // A NUL inside the brackets would end the address early for the system.
  const char nuls[] = "[::1\0\0]:4000";
  // The size counts the two NULs and leaves out the terminator, 13 - 1 = 12 characters. Built from
  // the bare pointer, the string would end after "[::1" and be refused for its open bracket, which
  // would not test the NULs at all.
  const std::string withNuls(nuls, sizeof nuls - 1);
  EXPECT_FALSE(ReadServerAddress(withNuls).address);
}

}  // namespace
}  // namespace kelda
