// The telnet filter, fed a received stream cut into pieces anywhere: the
// text and the replies are those of the whole stream in one receive, a reply
// is always a whole refusal (IAC DONT or IAC WONT and an option), and a byte
// 255 reaches the text only from IAC IAC.
//
// Input: a count of pieces, a length byte for each, then the stream; the
// last piece takes what is left.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "net/TelnetFilter.h"
#include "support/FuzzInput.h"

using kelda::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kelda::fuzz::FuzzInput input(data, size);
  std::vector<std::size_t> lengths(input.Byte() % 64);
  for (std::size_t& length : lengths) length = input.Byte();
  const std::string stream = input.Rest();

  kelda::TelnetFilter whole;
  std::string wholeReplies;
  const std::string wholeText = whole.Filter(stream, wholeReplies);

  kelda::TelnetFilter cut;
  std::string cutText;
  std::string cutReplies;
  std::string_view rest = stream;
  for (std::size_t length : lengths) {
    cutText += cut.Filter(rest.substr(0, length), cutReplies);
    rest.remove_prefix(std::min(length, rest.size()));
  }
  cutText += cut.Filter(rest, cutReplies);

  Require(cutText == wholeText, "a cut stream gives the text of the whole stream",
          {{"stream", stream}, {"whole", wholeText}, {"cut", cutText}});
  Require(cutReplies == wholeReplies, "a cut stream gives the replies of the whole stream",
          {{"stream", stream}, {"whole", wholeReplies}, {"cut", cutReplies}});

  Require(wholeReplies.size() % 3 == 0, "replies are whole commands", {{"replies", wholeReplies}});
  for (std::size_t i = 0; i < wholeReplies.size(); i += 3) {
    auto verb = static_cast<unsigned char>(wholeReplies[i + 1]);
    Require(static_cast<unsigned char>(wholeReplies[i]) == 255 && (verb == 252 || verb == 254),
            "every reply is a refusal", {{"replies", wholeReplies}});
  }

  std::size_t dataIacs = 0;
  for (std::size_t at = stream.find("\xFF\xFF"); at != std::string::npos; at = stream.find("\xFF\xFF", at + 2)) {
    ++dataIacs;
  }
  std::size_t textIacs = std::count(wholeText.begin(), wholeText.end(), '\xFF');
  Require(textIacs <= dataIacs, "byte 255 reaches the text only from IAC IAC",
          {{"stream", stream}, {"text", wholeText}});
  Require(wholeText.size() <= stream.size(), "the filter only takes bytes away", {{"stream", stream}});
  return 0;
}
