// The telnet engine with some of its options on, fed a received stream cut
// into pieces anywhere: its output (text, prompt ends, replies, events) is
// that of the whole stream in one receive; its replies are whole telnet
// commands; positions lie inside the text, in order; and with every option
// off it answers byte for byte as the filter that refuses them all.
//
// A corrupt compressed stream is the one place where the receives matter:
// what follows it in the same receive cannot be read and is dropped, so a
// cut stream is compared only up to the failure.
//
// Input: two bytes of option switches, a byte for the inflate step and one
// for the subnegotiation bound (0: the usual ones), a count of pieces and a
// length byte for each, then the stream; the last piece takes what is left.

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "net/TelnetCodes.h"
#include "net/TelnetFeed.h"
#include "net/TelnetFilter.h"
#include "support/FuzzInput.h"

using kelda::fuzz::Require;
using kelda::TelnetEvent;
using kelda::TelnetOutput;

namespace {

// Each reply is IAC and a verb and an option, or a whole subnegotiation
// with every IAC inside it doubled.
bool WholeCommands(std::string_view replies) {
  using namespace kelda::telnet;
  std::size_t at = 0;
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(replies[i]); };
  while (at < replies.size()) {
    if (at + 3 > replies.size() || byte(at) != kIAC) return false;
    if (byte(at + 1) >= kWILL && byte(at + 1) <= kDONT) {
      at += 3;
      continue;
    }
    if (byte(at + 1) != kSB) return false;
    at += 3;
    while (true) {
      if (at + 1 >= replies.size()) return false;
      if (byte(at) == kIAC) {
        if (byte(at + 1) == kSE) break;
        if (byte(at + 1) != kIAC) return false;
        ++at;
      }
      ++at;
    }
    at += 2;
  }
  return true;
}

bool InOrderInsideText(const TelnetOutput& out) {
  std::vector<std::size_t> eventsAt;
  for (const TelnetEvent& event : out.events) eventsAt.push_back(event.at);
  for (const std::vector<std::size_t>* positions : {&out.promptEnds, &std::as_const(eventsAt)}) {
    if (!std::is_sorted(positions->begin(), positions->end())) return false;
    if (!positions->empty() && positions->back() > out.text.size()) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kelda::fuzz::FuzzInput input(data, size);
  const unsigned switches = input.Byte() | (static_cast<unsigned>(input.Byte()) << 8);
  kelda::TelnetSettings settings;
  bool kelda::TelnetSettings::*const options[] = {
      &kelda::TelnetSettings::echo,        &kelda::TelnetSettings::suppressGoAhead,
      &kelda::TelnetSettings::terminalType, &kelda::TelnetSettings::endOfRecord,
      &kelda::TelnetSettings::windowSize,  &kelda::TelnetSettings::environment,
      &kelda::TelnetSettings::charset,     &kelda::TelnetSettings::mssp,
      &kelda::TelnetSettings::compression, &kelda::TelnetSettings::gmcp,
  };
  for (std::size_t bit = 0; bit < std::size(options); ++bit) settings.*options[bit] = (switches >> bit) & 1;
  settings.utf8Allowed = (switches >> 10) & 1;
  if (std::uint8_t step = input.Byte()) settings.inflateStep = step;
  if (std::uint8_t bound = input.Byte()) settings.longestSubnegotiation = bound;
  std::vector<std::size_t> lengths(input.Byte() % 64);
  for (std::size_t& length : lengths) length = input.Byte();
  const std::string stream = input.Rest();

  const TelnetOutput whole = kelda::FeedWhole(settings, stream);
  std::vector<std::size_t> points;
  for (std::size_t length : lengths) points.push_back(std::min(stream.size(), (points.empty() ? 0 : points.back()) + length));
  kelda::TelnetEngine cutEngine(settings);
  const TelnetOutput cut = kelda::Feed(cutEngine, kelda::CutAt(stream, points));

  auto failed = std::find_if(whole.events.begin(), whole.events.end(),
                             [](const TelnetEvent& event) { return event.kind == TelnetEvent::Kind::CompressionFailed; });
  if (failed == whole.events.end()) {
    Require(cut.text == whole.text, "a cut stream gives the text of the whole stream",
            {{"stream", stream}, {"whole", whole.text}, {"cut", cut.text}});
    Require(cut.replies == whole.replies, "a cut stream gives the replies of the whole stream",
            {{"stream", stream}, {"whole", whole.replies}, {"cut", cut.replies}});
    Require(cut.promptEnds == whole.promptEnds, "a cut stream gives the prompt ends of the whole stream",
            {{"stream", stream}});
    Require(cut.events == whole.events, "a cut stream gives the events of the whole stream", {{"stream", stream}});
  } else {
    const auto count = static_cast<std::size_t>(failed - whole.events.begin()) + 1;
    const std::size_t at = failed->at;
    Require(cut.events.size() >= count && std::equal(whole.events.begin(), failed + 1, cut.events.begin()),
            "a cut stream gives the events of the whole stream up to a corrupt compressed stream", {{"stream", stream}});
    Require(cut.text.substr(0, at) == whole.text.substr(0, at),
            "a cut stream gives the text of the whole stream up to a corrupt compressed stream",
            {{"stream", stream}, {"whole", whole.text}, {"cut", cut.text}});
  }

  for (const TelnetOutput* out : {&whole, &cut}) {
    Require(WholeCommands(out->replies), "replies are whole telnet commands", {{"replies", out->replies}});
    Require(InOrderInsideText(*out), "prompt ends and events lie inside the text, in order", {{"stream", stream}});
  }

  const bool compressed = std::any_of(whole.events.begin(), whole.events.end(), [](const TelnetEvent& event) {
    return event.kind == TelnetEvent::Kind::CompressionStarted;
  });
  if (!compressed) Require(whole.text.size() <= stream.size(), "plain telnet only takes bytes away", {{"stream", stream}});

  if ((switches & 0x3FF) == 0) {
    kelda::TelnetFilter filter;
    TelnetOutput refused;
    refused.text = filter.Filter(stream, refused.replies, refused.promptEnds);
    Require(whole.text == refused.text && whole.replies == refused.replies && whole.promptEnds == refused.promptEnds,
            "with every option off the engine answers as the refusing filter",
            {{"stream", stream}, {"engine", whole.replies}, {"filter", refused.replies}});
  }
  return 0;
}
