#pragma once
// The per-character looks every received line takes: where the next byte the
// terminal leaves out is (an escape or another control character; TAB is
// text), and whether a byte above 127 is there. A line of thousands of
// characters is mostly plain text, so these pass over it sixteen bytes at a
// time with SSE2 where the machine has it (every x86-64 does), eight at a
// time in a plain 64-bit word elsewhere.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kelda {

inline bool IsControlByte(unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7F; }

// Where the next control byte is at or after `from`, or the text's size.
inline std::size_t NextControl(std::string_view text, std::size_t from) {
  const std::size_t size = text.size();
  const char* data = text.data();
  std::size_t i = from;
#if defined(__SSE2__)
  const __m128i space = _mm_set1_epi8(0x20);
  const __m128i del = _mm_set1_epi8(0x7F);
  const __m128i tab = _mm_set1_epi8('\t');
  const __m128i minusOne = _mm_set1_epi8(-1);
  for (; i + 16 <= size; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    // Signed compares: 0..31 is below the blank and not negative.
    const __m128i low = _mm_and_si128(_mm_cmplt_epi8(v, space), _mm_cmpgt_epi8(v, minusOne));
    const __m128i control = _mm_or_si128(_mm_andnot_si128(_mm_cmpeq_epi8(v, tab), low), _mm_cmpeq_epi8(v, del));
    if (const int mask = _mm_movemask_epi8(control); mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(mask));
  }
#else
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHighs = 0x8080808080808080;
  auto hasByteBelow = [](std::uint64_t word, std::uint64_t n) { return ((word - kOnes * n) & ~word & kHighs) != 0; };
  for (; i + 8 <= size; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, data + i, 8);
    if (hasByteBelow(word, 0x20) || hasByteBelow(word ^ (kOnes * 0x7F), 1)) break;  // the byte loop finds it
  }
#endif
  while (i < size && !IsControlByte(static_cast<unsigned char>(data[i]))) ++i;
  return i;
}

// Whether a byte above 127 is in the text.
inline bool HoldsHighBytes(std::string_view text) {
  const std::size_t size = text.size();
  const char* data = text.data();
  std::size_t i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= size; i += 16) {
    if (_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i))) != 0) return true;
  }
#endif
  std::uint64_t any = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, data + i, 8);
    any |= word;
  }
  for (; i < size; ++i) any |= static_cast<unsigned char>(data[i]);
  return (any & 0x8080808080808080) != 0;
}

}  // namespace kelda
