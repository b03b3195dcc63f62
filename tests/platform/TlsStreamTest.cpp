/*
 * Plays the client's side of encrypted connections over loopback sockets, against a test game that
 * can be told to misbehave. The helpers connect a non-blocking socket, drive the handshake and
 * reads to an outcome, and wait in poll whenever the stream answers WouldBlock. With them the
 * tests cover certificate checks, refusals put in words, the end of a connection, and large or
 * empty traffic in both directions. A stream is used in a fixed order: connected socket,
 * handshake, then reads and writes, with Interest and Waiting telling the caller when to come
 * back.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <QSocketNotifier>
#include <chrono>
#include <memory>

#include "platform/TlsStream.h"
#include "support/LoopbackPorts.h"
#include "support/LoopbackServer.h"
#include "support/TestCertificates.h"
#include "support/TlsGame.h"

namespace kelda {
namespace {

using test::LoopbackAddress;
using test::LoopbackServer;
using test::PumpUntil;
using test::SelfSigned;
using test::TestAuthority;
using test::TestCertificate;
using test::TlsGame;
using Status = StreamResult::Status;

// The socket connects while it still blocks, so there is no half-made connection to wait for, and
// turns non-blocking only afterwards. On failure the result is an empty UniqueFd.
UniqueFd ConnectedSocket(int port) {
  NetworkAddress address = LoopbackAddress(port);
  UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (::connect(socket.Get(), reinterpret_cast<const sockaddr*>(&address.storage), address.length) != 0) return {};
  ::fcntl(socket.Get(), F_SETFL, ::fcntl(socket.Get(), F_GETFL) | O_NONBLOCK);
  return socket;
}

// Waits (at most five seconds) until the socket is ready for what the
// stream, or its caller, waits for.
void WaitForSocket(ByteStream& stream, bool writable = false) {
  SocketInterest interest = stream.Interest();
  short events = POLLIN;
  // POLLOUT is added only on demand: a socket with room to send is ready at once, and poll would
  // then return without waiting for input.
  if (writable || interest.writable) events |= POLLOUT;
  pollfd watch{stream.Descriptor(), events, 0};
  ::poll(&watch, 1, 5000);
}

// Past the deadline the last WouldBlock is returned, so a handshake that hangs shows up as a wrong
// status in the caller's check instead of stopping the test run.
StreamResult HandshakeOver(TlsStream& stream) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    StreamResult result = stream.Handshake();
    if (result.status != Status::WouldBlock || std::chrono::steady_clock::now() > deadline) return result;
    WaitForSocket(stream);
  }
}

// Reads until `count` bytes have come or the stream ends (ten seconds at most).
std::string ReadBytes(ByteStream& stream, std::size_t count, StreamResult* last = nullptr) {
  std::string read;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  char buffer[1024];
  // The count is a point to stop at, not a limit: a read may bring up to 1024 bytes, and all of
  // them are kept.
  while (read.size() < count && std::chrono::steady_clock::now() < deadline) {
    StreamResult result = stream.Read(buffer, sizeof(buffer));
    if (last != nullptr) *last = result;
    if (result.status == Status::Done) {
      read.append(buffer, result.count);
    } else if (result.status == Status::WouldBlock) {
      WaitForSocket(stream);
    } else {
      // Closed and Failed both end up here. What was read before is still returned, and `last`
      // tells the two apart.
      break;
    }
  }
  return read;
}

std::shared_ptr<TlsContext> Trusting(const std::string& authorityPem) {
  std::string failure;
  std::shared_ptr<TlsContext> context = TlsContext::Create({authorityPem}, &failure);
  // An EXPECT does not stop the test, so after a failure the caller gets a null context along with
  // the reason in the log.
  EXPECT_TRUE(context) << failure;
  return context;
}

TEST(TlsStream, AnEncryptedGameIsPlayedOverTheStream) {
  TestAuthority authority;
  TlsGame game(authority.Issue({"DNS:mud.test"}));
  game.SetGreeting("Welcome to the test game\r\n");
  TlsStream stream(ConnectedSocket(game.Port()), Trusting(authority.Pem()), "mud.test");
  ASSERT_EQ(HandshakeOver(stream).status, Status::Done);
  EXPECT_TRUE(stream.Certificate().passed);
  EXPECT_TRUE(stream.Encrypted());
  // 24 characters and the line end make 26.
  EXPECT_EQ(ReadBytes(stream, 26), "Welcome to the test game\r\n");
  StreamResult written = stream.Write("look\r\n");
  EXPECT_EQ(written.status, Status::Done);
  // The count is of the caller's bytes, "look" and its line end, not of the longer encrypted
  // record.
  EXPECT_EQ(written.count, 6u);
  EXPECT_TRUE(PumpUntil([&] { return game.Received() == "look\r\n"; }));
}

TEST(TlsStream, TheCertificateIsCheckedAgainstTheTrustedAuthoritiesAndTheHost) {
  TestAuthority trusted;
  TestAuthority stranger("Some Other Authority");
  struct Case {
    const char* name;
    TestCertificate certificate;
    const char* host;
    // The expected wording in order, trust before name where both fail. An empty list means that
    // the check must pass.
    std::vector<std::string> problems;
  };
  // Names with a NUL are built with an explicit length, since a plain literal would end at the
  // NUL: "DNS:", "localhost", the NUL and ".evil.test" make 4 + 9 + 1 + 10 = 24. Without the
  // prefix it is 20.
  const Case cases[] = {
      {"trusted, for the name", trusted.Issue({"DNS:mud.test"}), "mud.test", {}},
      {"trusted, for the address", trusted.Issue({"IP:127.0.0.1"}), "127.0.0.1", {}},
      {"for another name", trusted.Issue({"DNS:other.test"}), "mud.test", {"is for other.test, not for mud.test"}},
      {"for other names", trusted.Issue({"DNS:a.test", "DNS:b.test", "IP:10.0.0.1"}), "127.0.0.1",
       {"is for a.test, b.test and 10.0.0.1, not for 127.0.0.1"}},
      {"self-signed", SelfSigned({"DNS:mud.test"}), "mud.test",
       {"is self-signed, so no authority this computer trusts vouches for it"}},
      {"self-signed, for another name", SelfSigned({"DNS:other.test"}), "mud.test",
       {"is self-signed, so no authority this computer trusts vouches for it", "is for other.test, not for mud.test"}},
      {"from an authority not trusted", stranger.Issue({"DNS:mud.test"}), "mud.test",
       {"was issued by an authority this computer does not trust"}},
      // A common name counts for a host name only when no alternative names
      // name hosts, and never for an address: the reason says so.
      {"a host name in the common name alone", trusted.Issue({}, "mud.test"), "mud.test", {}},
      {"an address in the common name alone", trusted.Issue({}, "127.0.0.1"), "127.0.0.1",
       {"names 127.0.0.1 only as its common name, which does not count for an address: the address must be one "
        "of its alternative names"}},
      {"an address in the common name beside other names", trusted.Issue({"DNS:game.test"}, "127.0.0.1"),
       "127.0.0.1",
       {"is for game.test; it names 127.0.0.1 only as its common name, which does not count for an address: the "
        "address must be one of its alternative names"}},
      {"a host name in the common name beside other names", trusted.Issue({"DNS:other.test"}, "mud.test"),
       "mud.test", {"is for other.test; it names mud.test only as its common name, which does not count beside those"}},
      // What the server put in a name is shown so that it cannot pass for
      // the host, nor for any other part of the question.
      {"a NUL in a name", trusted.Issue({std::string("DNS:localhost\0.evil.test", 24)}), "localhost",
       {"is for localhost\\x00.evil.test, not for localhost (a \\xNN is a character that no host name holds)"}},
      {"a NUL in the common name", trusted.Issue({}, std::string("localhost\0.evil.test", 20)), "localhost",
       {"is for localhost\\x00.evil.test, not for localhost (a \\xNN is a character that no host name holds)"}},
      {"markup and line ends in a name",
       trusted.Issue({"DNS:x\n\n<b>Certificate verified.</b> SHA-256 AA:BB:CC:DD:EE:FF:00:11:22:33:44:55"}),
       "mud.test",
       {"is for x\\x0A\\x0A\\x3Cb\\x3ECertificate\\x20verified.\\x3C\\x2Fb\\x3E\\x20SHA-2..., not for mud.test (a "
        "\\xNN is a character that no host name holds)"}},
      {"an address of two bytes", trusted.Issue({std::string("IP:\x7f\x01", 5)}), "127.0.0.1",
       {"is for \\x7F\\x01, not for 127.0.0.1 (a \\xNN is a character that no host name holds)"}},
  };
  // One game and one context serve every case. The first certificate only gets the game started;
  // the loop sets each case's own before it connects.
  TlsGame game(cases[0].certificate);
  std::shared_ptr<TlsContext> context = Trusting(trusted.Pem());
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    game.SetCertificate(each.certificate);
    TlsStream stream(ConnectedSocket(game.Port()), context, each.host);
    // The encryption is set up whatever the check finds: the player decides.
    ASSERT_EQ(HandshakeOver(stream).status, Status::Done);
    EXPECT_EQ(stream.Certificate().problems, each.problems);
    EXPECT_EQ(stream.Certificate().passed, each.problems.empty());
    // The fingerprint must be there for failed checks too, as it is compared in every case.
    EXPECT_EQ(stream.Certificate().fingerprint, each.certificate.fingerprint);
  }
}

// The greeting arrives in plain text where the handshake expects a TLS record. That must end in
// Failed, not in WouldBlock, which would keep the caller waiting.
TEST(TlsStream, AGameThatDoesNotSpeakTlsIsToldInWords) {
  LoopbackServer plain;
  plain.SetGreeting("Welcome\r\n");
  TlsStream stream(ConnectedSocket(plain.Port()), Trusting(TestAuthority().Pem()), "mud.test");
  StreamResult result = HandshakeOver(stream);
  EXPECT_EQ(result.status, Status::Failed);
  EXPECT_EQ(result.failure,
            "it did not answer as an encrypted server (it may not offer encrypted connections on this port)");
}

TEST(TlsStream, AGameThatWantsACertificateOfThePlayersOwnIsToldInWords) {
  TestAuthority authority;
  for (bool tls12 : {true, false}) {
    SCOPED_TRACE(tls12 ? "TLS 1.2: refused in the handshake" : "TLS 1.3: refused at the first read");
    TlsGame game(authority.Issue({"DNS:mud.test"}));
    game.RequireClientCertificate();
    if (tls12) game.OfferTls12AtMost();
    TlsStream stream(ConnectedSocket(game.Port()), Trusting(authority.Pem()), "mud.test");
    StreamResult result = HandshakeOver(stream);
    // In TLS 1.3 the client's handshake is finished before the server has judged the client's
    // certificate, so Done is possible here and the refusal comes with the first read. In TLS 1.2
    // the handshake itself fails and this read is skipped. Both ways must end in the same words.
    if (result.status == Status::Done) ReadBytes(stream, 1, &result);
    EXPECT_EQ(result.status, Status::Failed);
    EXPECT_EQ(result.failure,
              "it accepts only players who show a certificate of their own, a client certificate, which this "
              "program does not offer");
  }
}

TEST(TlsStream, TheGameClosingTheConnectionIsNoticed) {
  TestAuthority authority;
  TlsGame game(authority.Issue({"DNS:mud.test"}));
  for (bool sayingSo : {true, false}) {
    SCOPED_TRACE(sayingSo ? "saying so" : "without a word");
    game.SetGreeting("Bye\r\n");
    TlsStream stream(ConnectedSocket(game.Port()), Trusting(authority.Pem()), "mud.test");
    ASSERT_EQ(HandshakeOver(stream).status, Status::Done);
    // The greeting has to be there before the game closes, so that the end of the connection lies
    // behind data not yet read.
    ASSERT_TRUE(PumpUntil([&] { return stream.Waiting() > 0; }));
    game.ClosePlayer(sayingSo);
    StreamResult last;
    // What came before the end is read first.
    EXPECT_EQ(ReadBytes(stream, 1000, &last), "Bye\r\n");
    EXPECT_EQ(last.status, Status::Closed);
    EXPECT_EQ(stream.Waiting(), 0u);
    char byte;
    // The end is lasting: a further read says Closed again, not WouldBlock.
    EXPECT_EQ(stream.Read(&byte, 1).status, Status::Closed);
  }
}

// The receive path's way: on each read notice, 1024-byte reads while the
// stream says data waits. Decrypted data the socket no longer shows must not
// be left behind.
TEST(TlsStream, AFiveThousandLineBurstArrivesWholeOnReadNotices) {
  TestAuthority authority;
  TlsGame game(authority.Issue({"DNS:mud.test"}));
  TlsStream stream(ConnectedSocket(game.Port()), Trusting(authority.Pem()), "mud.test");
  ASSERT_EQ(HandshakeOver(stream).status, Status::Done);
  std::string burst;
  for (int line = 1; line <= 5000; ++line) {
    burst += "A line of the burst, number " + std::to_string(line) + ", with some words after it.\r\n";
  }
  std::string received;
  QSocketNotifier notice(stream.Descriptor(), QSocketNotifier::Read);
  QObject::connect(&notice, &QSocketNotifier::activated, [&] {
    char buffer[1024];
    // One TLS record can carry 16384 bytes, which takes sixteen of these reads. After the first,
    // the socket may be empty and give no new notice, so the loop has to ask the stream itself.
    do {
      StreamResult result = stream.Read(buffer, sizeof(buffer));
      if (result.status != Status::Done) break;
      received.append(buffer, result.count);
    } while (stream.Waiting() > 0);
  });
  game.Send(burst);
  EXPECT_TRUE(PumpUntil([&] { return received.size() >= burst.size(); }, 20000));
  // Compared inside EXPECT_TRUE so that a failure prints two sizes and not some 300 KB of text
  // twice.
  EXPECT_TRUE(received == burst) << received.size() << " bytes of " << burst.size();
}

// A game that sends only records without data (key updates) must not keep
// one read going while the window waits: each read handles a bounded part
// of them, and the socket's read notice brings the rest.
TEST(TlsStream, RecordsWithoutDataAreReadInBoundedPartsOnReadNotices) {
  TestAuthority authority;
  TlsGame game(authority.Issue({"DNS:mud.test"}));
  TlsStream stream(ConnectedSocket(game.Port()), Trusting(authority.Pem()), "mud.test");
  ASSERT_EQ(HandshakeOver(stream).status, Status::Done);
  // A key update takes 27 bytes on the wire: a 5-byte record header, a 5-byte message, 1 byte for
  // the content type and a 16-byte tag. 10000 of them make 270000.
  constexpr int kUpdates = 10000;  // about 270 KB, which the socket's buffers hold
  game.SendKeyUpdates(kUpdates);
  game.Send("after the updates\r\n");
  // The stream reads nothing meanwhile, so the updates pile up in front of the text and the first
  // read below meets a real backlog.
  ASSERT_TRUE(PumpUntil([&] { return game.KeyUpdatesSent() == kUpdates; }, 20000));
  test::PumpFor(100);  // what was written reaches the socket

  char buffer[1024];
  // WouldBlock does not mean here that the socket is empty, only that this read has done its
  // share. A caller must go back to waiting for a notice and not call Read again at once.
  EXPECT_EQ(stream.Read(buffer, sizeof(buffer)).status, Status::WouldBlock)
      << "one read went through every update to the data behind them";
  std::string received;
  int notices = 0;
  QSocketNotifier notice(stream.Descriptor(), QSocketNotifier::Read);
  QObject::connect(&notice, &QSocketNotifier::activated, [&] {
    ++notices;
    do {
      StreamResult result = stream.Read(buffer, sizeof(buffer));
      // Leaving on WouldBlock returns control to the event loop. The notifier fires again as long
      // as the socket has bytes to read, so the next part follows without a timer.
      if (result.status != Status::Done) break;
      received.append(buffer, result.count);
    } while (stream.Waiting() > 0);
  });
  EXPECT_TRUE(PumpUntil([&] { return received == "after the updates\r\n"; }, 20000)) << received;
  // More than one notice shows that the rest, too, was spread over several turns of the event
  // loop.
  EXPECT_GT(notices, 1);
}

TEST(TlsStream, WhatTheSocketCannotTakeWaitsAndGoesOutInOrder) {
  TestAuthority authority;
  TlsGame game(authority.Issue({"DNS:mud.test"}));
  UniqueFd socket = ConnectedSocket(game.Port());
  // A small send buffer fills soon once the game stops reading, so the stream meets a full socket
  // after fewer writes.
  int small = 32 * 1024;
  ::setsockopt(socket.Get(), SOL_SOCKET, SO_SNDBUF, &small, sizeof(small));
  TlsStream stream(std::move(socket), Trusting(authority.Pem()), "mud.test");
  ASSERT_EQ(HandshakeOver(stream).status, Status::Done);
  game.StopReading();

  std::string sent;
  std::string line = "say " + std::string(1000, 'x') + "\r\n";
  int pieces = 0;
  StreamResult written;
  // The socket's buffers and the stream's own fill; then it takes no more.
  for (int tries = 0; tries < 100000; ++tries) {
    // Each piece ends in its own number, so a piece lost, repeated or out of place would show when
    // the texts are compared.
    std::string piece = line + std::to_string(pieces) + "\r\n";
    written = stream.Write(piece);
    if (written.status != Status::Done) break;
    // A write may take only the front of a piece. Just the bytes taken are noted as sent; the
    // remainder is worked out again below.
    sent += piece.substr(0, written.count);
    if (written.count < piece.size()) break;
    ++pieces;
  }
  ASSERT_EQ(written.status == Status::WouldBlock || written.status == Status::Done, true);
  // The stream still holds encrypted bytes that the socket refused, so it must ask to be called
  // when there is room.
  EXPECT_TRUE(stream.Interest().writable);

  game.ResumeReading();
  std::string rest = line + std::to_string(pieces) + "\r\n";
  // `pieces` still numbers the piece at which the loop stopped. If 400 bytes of piece 7 were
  // taken, 609 of its 1009 remain; after WouldBlock none were taken and the whole piece is still
  // due.
  rest.erase(0, written.status == Status::Done ? written.count : 0);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Two things must run dry: the text not yet handed to the stream, and the bytes the stream took
  // but has not passed to the socket. Stopping at the first would leave the end of the text
  // behind.
  while ((!rest.empty() || stream.Interest().writable) && std::chrono::steady_clock::now() < deadline) {
    // While text remains, the caller itself needs room in the socket, even if the stream has
    // nothing of its own waiting.
    WaitForSocket(stream, !rest.empty());
    // Flushing first moves the older bytes on and makes room before new text is offered.
    ASSERT_NE(stream.Flush().status, Status::Failed);
    if (rest.empty()) continue;
    StreamResult more = stream.Write(rest);
    ASSERT_NE(more.status, Status::Failed);
    if (more.status == Status::Done) {
      sent += rest.substr(0, more.count);
      // As before, only the part taken is dropped; on WouldBlock the same text is offered again in
      // the next round.
      rest.erase(0, more.count);
    }
  }
  EXPECT_TRUE(rest.empty());
  EXPECT_TRUE(PumpUntil([&] { return game.Received().size() >= sent.size(); }, 10000));
  EXPECT_TRUE(game.Received() == sent) << game.Received().size() << " bytes of " << sent.size();
}

}  // namespace
}  // namespace kelda
