#pragma once
// What the fuzz targets share: reading a fuzz input as a few small texts and
// numbers, and stopping a run with a readable account when a property fails.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace kelda::fuzz {

// Takes an input apart from the front. Every read succeeds: past the end a
// byte reads as 0 and a text as empty, so every input means something.
class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size)
      : rest_(reinterpret_cast<const char*>(data), size) {}

  bool Empty() const { return rest_.empty(); }
  std::uint8_t Byte() {
    if (rest_.empty()) return 0;
    auto byte = static_cast<std::uint8_t>(rest_.front());
    rest_.remove_prefix(1);
    return byte;
  }
  std::int16_t Int16() {
    std::uint16_t low = Byte();
    return static_cast<std::int16_t>(low | (static_cast<std::uint16_t>(Byte()) << 8));
  }
  // A text of as many bytes as the next byte says (fewer at the end).
  std::string Text() { return Take(Byte()); }
  // A text of up to 65535 bytes, its length in the next two bytes.
  std::string LongText() {
    std::size_t length = Byte();
    return Take(length | (static_cast<std::size_t>(Byte()) << 8));
  }
  std::string Rest() { return Take(rest_.size()); }

 private:
  std::string Take(std::size_t count) {
    std::string taken(rest_.substr(0, count));
    rest_.remove_prefix(taken.size());
    return taken;
  }
  std::string_view rest_;
};

// The texts a failed property shows, by name.
using Shown = std::initializer_list<std::pair<std::string_view, std::string_view>>;

// Stops the run when `holds` is false: prints the property and the texts
// with every byte visible, then aborts, so that libFuzzer keeps the input.
void Require(bool holds, std::string_view property, Shown shown = {});

}  // namespace kelda::fuzz
