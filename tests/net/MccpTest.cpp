/*
 * Feeds the telnet engine streams that change from plain telnet to zlib data and back. Telnet
 * commands are placed inside the compressed text too, so the tests show that inflated bytes get
 * the same parsing as plain ones. The results are compared as text, replies, prompt ends and the
 * order of events.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include "TelnetCuts.h"

namespace kelda {
namespace {

using namespace telnet;
using K = TelnetEvent::Kind;
using Kinds = std::vector<K>;

// One whole zlib stream, as a game compresses its output.
std::string Deflate(std::string_view text) {
  // On entry size is the room available, on return the length used; the resize below drops the
  // unused zeros, which would otherwise follow the stream as plain data.
  uLongf size = compressBound(static_cast<uLong>(text.size()));
  std::string compressed(size, '\0');
  // An ASSERT cannot be used in a function that returns a value, so a failure is only recorded
  // here.
  EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(compressed.data()), &size,
                      reinterpret_cast<const Bytef*>(text.data()), static_cast<uLong>(text.size()), 9),
            Z_OK);
  compressed.resize(size);
  return compressed;
}

// The very next byte belongs to the zlib stream, so tests append Deflate's result directly.
const std::string kStart = Sb(kCompress2, "");

TelnetSettings Compression() {
  TelnetSettings settings;
  settings.compression = true;
  settings.echo = true;
  return settings;
}

// The start sequence cut anywhere, even between IAC and SE, starts
// compression at the byte after it; what comes before it is plain.
TEST(Mccp, CompressionStartsRightAfterItsStartWhereverTheReceivesCut) {
  const std::string stream = Will(kCompress2) + "plain " + kStart + Deflate("packed\r\nHP 9>" + Ga() + Will(kEcho));
  const TelnetOutput out = EveryCut(Compression(), stream);
  EXPECT_EQ(out.text, "plain packed\r\nHP 9>");
  EXPECT_EQ(out.replies, Do(kCompress2) + Do(kEcho));
  // The mark itself leaves no text: "plain " is 6 bytes, "packed" and its line end 8, "HP 9>" 5,
  // so the prompt ends at 19. By the same count compression starts at 6.
  EXPECT_EQ(out.promptEnds, (std::vector<std::size_t>{19}));
  EXPECT_EQ(KindsOf(out), (Kinds{K::CompressionStarted, K::PromptsMarked, K::EchoOn, K::CompressionEnded}));
  EXPECT_EQ(out.events[0].at, 6u);
}

// What follows the end of the compressed stream in the same receive is
// read as plain telnet, none of it lost; the game may then compress again.
TEST(Mccp, DataAfterTheCompressedStreamIsReadAsPlainText) {
  // The second start comes without a new offer: one agreement covers both streams, and only one Do
  // is sent for it.
  const std::string stream = Will(kCompress2) + kStart + Deflate("one\r\n") + "two\r\n" + Will(kEcho) + kStart +
                             Deflate("three\r\n") + "four";
  const TelnetOutput out = EveryCut(Compression(), stream);
  EXPECT_EQ(out.text, "one\r\ntwo\r\nthree\r\nfour");
  EXPECT_EQ(out.replies, Do(kCompress2) + Do(kEcho));
  EXPECT_EQ(KindsOf(out), (Kinds{K::CompressionStarted, K::CompressionEnded, K::EchoOn, K::CompressionStarted,
                               K::CompressionEnded}));
}

TEST(Mccp, ACorruptStreamEndsCompressionAndTheConnectionGoesOn) {
  std::string broken = Deflate(std::string(2000, 'a') + "\r\n");
  // XOR with a nonzero value is certain to change each byte, and the middle lies well past the
  // zlib header.
  broken[broken.size() / 2] ^= 0x55;
  broken[broken.size() / 2 + 1] ^= 0x55;
  struct Case {
    const char* what;
    std::string compressed;
  } cases[] = {
      {"not zlib at all", "this is not a zlib stream"},
      {"broken in the middle", broken},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TelnetEngine engine(Compression());
    const TelnetOutput out = Feed(engine, {Will(kCompress2) + kStart + c.compressed});
    EXPECT_EQ(out.replies, Do(kCompress2) + Dont(kCompress2));
    // Must be an ASSERT, because events[1] is read next.
    ASSERT_EQ(KindsOf(out), (Kinds{K::CompressionStarted, K::CompressionFailed}));
    EXPECT_FALSE(out.events[1].text.empty()) << "says why";
    EXPECT_FALSE(engine.Compressing());

    const TelnetOutput after = engine.Receive("plain again\r\n" + Wont(kCompress2) + Will(kCompress2));
    EXPECT_EQ(after.text, "plain again\r\n");
    EXPECT_EQ(after.replies, Dont(kCompress2)) << "the agreement is not answered; a new offer is refused";
    // After the refusal even a start sequence has no effect, and what follows it is kept as text.
    EXPECT_EQ(engine.Receive(kStart + "still plain").text, "still plain");
  }
}

// A burst that inflates to megabytes, and a stream made to inflate without
// end, are read whole in steps of a bounded size.
TEST(Mccp, ABigInflationIsReadWholeInBoundedSteps) {
  std::string burst;
  for (int line = 0; burst.size() < 5 * 1024 * 1024; ++line) {
    burst += "A line of the burst, number " + std::to_string(line) + ", with its colours \x1b[1;32mon\x1b[0m\r\n";
    if (line % 100 == 99) burst += "HP 45/45> " + Ga();
  }
  // Zeros shrink to a few tens of kilobytes, so a small input has to yield 32 MB of output.
  const std::string zeros(32 * 1024 * 1024, '\0');
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"5 MB of game text", burst},
      {"a bomb of zeros", zeros},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::size_t prompts = 0;
    // Counting leaves the text alone and steps over the two bytes of each mark; the erasing loop
    // further down searches again from the same place, where the following text has moved up.
    for (std::size_t at = c.text.find(Ga()); at != std::string::npos; at = c.text.find(Ga(), at + 2)) ++prompts;
    TelnetSettings settings = Compression();
    TelnetEngine engine(settings);
    TelnetOutput out;
    FeedCounts counts;
    ReceiveAll(engine, Will(kCompress2) + kStart + Deflate(c.text) + "after", out, &counts);
    std::string expected = c.text;
    for (std::size_t at = expected.find(Ga()); at != std::string::npos; at = expected.find(Ga(), at)) {
      expected.erase(at, 2);
    }
    EXPECT_EQ(out.text.size(), expected.size() + 5);
    // Compared inside EXPECT_TRUE so that a failure does not print megabytes of text.
    EXPECT_TRUE(out.text == expected + "after") << "every byte, in order";
    EXPECT_EQ(out.promptEnds.size(), prompts);
    // The extra 5 is the length of "after", plain text that may join the last inflated step.
    EXPECT_LE(counts.largestStep, settings.inflateStep + 5) << "one step's text";
    // With bounded steps the text needs at least this many; the division rounds down, so a partly
    // filled last step is not demanded.
    EXPECT_GE(counts.steps, expected.size() / settings.inflateStep);
    EXPECT_EQ(KindsOf(out).back(), K::CompressionEnded);
  }
}

}  // namespace
}  // namespace kelda
