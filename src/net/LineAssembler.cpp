#include "net/LineAssembler.h"

#include <algorithm>
#include <cstring>

#include "platform/TextRules.h"

namespace kelda {

void LineAssembler::Feed(std::string_view text, std::vector<std::string>& lines, std::string* asSent) {
  // What waits and what comes, less what waits afterwards: pending_ is the
  // end of the text fed.
  if (asSent != nullptr) {
    asSent->append(pending_);
    AppendAsRead(text, *asSent);
  }
  FeedLines(text, lines);
  if (asSent != nullptr) asSent->resize(asSent->size() - pending_.size());
}

void LineAssembler::AppendAsRead(std::string_view text, std::string& out) const {
  if (!alternateCr_) {
    out.append(text);
    return;
  }
  for (char c : text) {
    if (c == CR) {
      out += "\r\n";
    } else if (c != LF) {
      out += c;
    }
  }
}

void LineAssembler::FeedLines(std::string_view text, std::vector<std::string>& lines) {
  const char* data = text.data();
  std::size_t size = text.size();
  std::size_t at = 0;
  if (size > 0 && partner_ != 0) {
    if (data[0] == partner_) at = 1;
    partner_ = 0;
  }
  // The next CR and the next LF at or after `at` (size when there is none),
  // found with memchr and looked for again only once passed.
  auto find = [&](char wanted, std::size_t from) {
    const void* found = from < size ? std::memchr(data + from, wanted, size - from) : nullptr;
    return found == nullptr ? size : static_cast<std::size_t>(static_cast<const char*>(found) - data);
  };
  std::size_t nextCr = find(CR, at);
  std::size_t nextLf = find(LF, at);
  while (at < size) {
    if (nextCr < at) nextCr = find(CR, at);
    if (nextLf < at) nextLf = find(LF, at);
    // Plain text up to the next line end goes in at once.
    const std::size_t end = std::min(nextCr, nextLf);
    char c = 0;
    if (!alternateCr_ && pending_.empty() && end < size && end > at && end - at <= kLongestLine) {
      // A whole line inside the text: handed on without waiting in pending_.
      lines.emplace_back(data + at, end - at);
      promptHandedOn_ = false;
      at = end;
      c = data[at++];
    } else {
      while (at < end) {
        // A line as long as the longest ends when more of its text comes, not
        // before: if its own line end comes next, that ends it, and no empty
        // line follows.
        if (pending_.size() == kLongestLine) EndLine(lines);
        std::size_t take = std::min(kLongestLine - pending_.size(), end - at);
        pending_.append(data + at, take);
        at += take;
      }
      if (at == size) break;
      c = data[at++];
      if (alternateCr_) {
        if (c == CR) EndLine(lines);
        continue;  // an LF is dropped
      }
      EndLine(lines);
    }
    char partner = c == CR ? LF : CR;
    if (at < size) {
      if (data[at] == partner) ++at;
    } else {
      partner_ = partner;
    }
  }
}

void LineAssembler::EndLine(std::vector<std::string>& lines) {
  // A prompt whose line end alone follows adds no line.
  if (!promptHandedOn_ || !pending_.empty()) lines.push_back(pending_);
  pending_.clear();
  promptHandedOn_ = false;
}

void LineAssembler::HandOnPrompt(std::vector<std::string>& lines, std::string* asSent) {
  if (TrimView(pending_).empty()) return;
  if (asSent != nullptr) asSent->append(pending_);
  lines.push_back(pending_);
  pending_.clear();
  promptHandedOn_ = true;
}

void LineAssembler::MarkPrompt(std::vector<std::string>& lines, std::string* asSent) {
  marksPrompts_ = true;
  HandOnPrompt(lines, asSent);
}

void LineAssembler::Quiet(std::vector<std::string>& lines, std::string* asSent) {
  if (!marksPrompts_) HandOnPrompt(lines, asSent);
}

void LineAssembler::TakeRest(std::vector<std::string>& lines, std::string* asSent) {
  if (asSent != nullptr) asSent->append(pending_);
  if (!pending_.empty()) lines.push_back(pending_);
  Reset();
}

void LineAssembler::Reset() {
  pending_.clear();
  promptHandedOn_ = false;
  partner_ = 0;
  marksPrompts_ = false;
}

}  // namespace kelda
