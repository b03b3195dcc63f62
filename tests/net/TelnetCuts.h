#pragma once
// A telnet test stream checked at every cut the receives could make.

#include <gtest/gtest.h>

#include "TelnetFeed.h"

namespace kelda {

// The output of the stream in one receive. Any cut of it that gives
// anything else fails the test: at each point, at every byte, and at each
// pair of points when the stream is short.
inline TelnetOutput EveryCut(const TelnetSettings& settings, std::string_view stream) {
  const TelnetOutput whole = FeedWhole(settings, stream);
  auto same = [&](const std::vector<std::size_t>& points) {
    TelnetEngine engine(settings);
    if (SameOutput(Feed(engine, CutAt(stream, points)), whole)) return true;
    std::string where;
    for (std::size_t point : points) where += " " + std::to_string(point);
    ADD_FAILURE() << "cut at" << where << " differs from the whole stream";
    return false;
  };
  std::vector<std::size_t> everyByte;
  for (std::size_t point = 1; point < stream.size(); ++point) everyByte.push_back(point);
  if (!same(everyByte)) return whole;
  for (std::size_t a = 0; a <= stream.size(); ++a) {
    if (!same({a})) return whole;
    if (stream.size() > 100) continue;
    for (std::size_t b = a; b <= stream.size(); ++b) {
      if (!same({a, b})) return whole;
    }
  }
  return whole;
}

}  // namespace kelda
