#include "platform/Wipe.h"

#include <string.h>

#include <algorithm>

namespace kelda {

void Wipe(std::string& text) {
  // Within the length the bytes may be written; explicit_bzero is never
  // left out as a store nobody reads.
  text.resize(text.capacity());
  ::explicit_bzero(text.data(), text.size());
  text.clear();
}

void AppendWiping(std::string& text, std::string_view more) {
  if (text.size() + more.size() <= text.capacity()) {
    text.append(more);
    return;
  }
  std::string grown;
  grown.reserve(std::max(text.size() + more.size(), 2 * text.capacity()));
  grown.append(text).append(more);
  Wipe(text);
  text.swap(grown);
}

__attribute__((noinline)) void WipeStack() {
  // Deeper than the send path goes: what its calls copied into their frames
  // (and the registers a call saved there) is overwritten.
  constexpr std::size_t kDepth = 32 * 1024;
  volatile unsigned char frames[kDepth];
  ::explicit_bzero(const_cast<unsigned char*>(frames), sizeof(frames));
}

}  // namespace kelda
