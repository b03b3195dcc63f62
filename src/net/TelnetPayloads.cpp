/*
 * Turns the payloads of telnet subnegotiations into values and values into payloads, each function
 * working from its arguments alone. The readers make one pass from front to back and accept input
 * cut off anywhere, keeping what was read so far. The writers of window size and environment
 * return a bare payload; Subnegotiation adds the frame and doubles IAC, so its callers must not
 * double it themselves.
 */
#include "net/TelnetPayloads.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <utility>

#include "net/TelnetCodes.h"

namespace kelda::telnet {

std::string Subnegotiation(unsigned char option, std::string_view payload) {
  std::string framed{static_cast<char>(kIAC), static_cast<char>(kSB), static_cast<char>(option)};
  for (char c : payload) {
    framed += c;
    if (static_cast<unsigned char>(c) == kIAC) framed += c;
  }
  framed += static_cast<char>(kIAC);
  framed += static_cast<char>(kSE);
  return framed;
}

std::string WindowSizePayload(int columns, int rows) {
  std::string payload;
  for (int value : {columns, rows}) {
    // Clamping comes before the split, so a negative size becomes 0 instead of wrapping. 300 gives
    // the bytes 1 and 44, since 300 = 1 * 256 + 44.
    const int clamped = std::clamp(value, 0, 0xFFFF);
    payload += static_cast<char>(clamped >> 8);
    payload += static_cast<char>(clamped & 0xFF);
  }
  return payload;
}

namespace {

bool IsEnvironmentMark(unsigned char byte) {
  return byte == kEnvVar || byte == kEnvValue || byte == kEnvEsc || byte == kEnvUserVar;
}

void AppendEnvironmentText(std::string& out, std::string_view text) {
  for (char c : text) {
    if (IsEnvironmentMark(static_cast<unsigned char>(c))) out += static_cast<char>(kEnvEsc);
    out += c;
  }
}

}  // namespace

std::vector<EnvironmentName> ReadEnvironmentSend(std::string_view afterSend) {
  std::vector<EnvironmentName> names;
  bool inName = false;
  for (std::size_t at = 0; at < afterSend.size(); ++at) {
    auto byte = static_cast<unsigned char>(afterSend[at]);
    if (byte == kEnvVar || byte == kEnvUserVar) {
      // The entry is added before its name is read, so a mark with no text after it leaves an
      // empty name, which asks for the whole kind. It also means names.back() exists whenever
      // inName is true.
      names.push_back({byte == kEnvUserVar, {}});
      inName = true;
    } else if (byte == kEnvValue) {
      inName = false;  // a SEND holds no values; what follows until the next name is not asked for
    } else if (inName) {
      if (byte == kEnvEsc) {
        // An escape makes the next byte part of the name even if it is a mark. One at the very end
        // has nothing to escape and is dropped.
        if (++at == afterSend.size()) break;
      }
      names.back().name += afterSend[at];
    }
  }
  return names;
}

std::string EnvironmentAnswer(unsigned char isOrInfo, const std::vector<EnvironmentName>& asked,
                              const EnvironmentValues& known) {
  std::string answer(1, static_cast<char>(isOrInfo));
  // A set: a request of thousands of names is answered without a search
  // through every one answered before.
  std::set<std::pair<bool, std::string>> answered;
  auto answerOne = [&](const EnvironmentName& name) {
    // A repeated name is answered once. The kind is part of the key, so a VAR and a USERVAR of the
    // same name count as two.
    if (!answered.emplace(name.user, name.name).second) return;
    answer += static_cast<char>(name.user ? kEnvUserVar : kEnvVar);
    AppendEnvironmentText(answer, name.name);
    auto value = std::find_if(known.begin(), known.end(), [&](const auto& pair) { return pair.first == name.name; });
    // Stopping here leaves the name without a VALUE mark, which differs from a known variable with
    // an empty value: that one gets the mark and no text.
    if (value == known.end()) return;
    answer += static_cast<char>(kEnvValue);
    AppendEnvironmentText(answer, value->second);
  };
  auto answerAllVars = [&] {
    for (const auto& [name, value] : known) answerOne({false, name});
  };
  if (asked.empty()) answerAllVars();
  for (const EnvironmentName& name : asked) {
    if (!name.name.empty()) {
      answerOne(name);
    } else if (!name.user) {
      answerAllVars();
    }
  }
  return answer;
}

std::vector<std::string> ReadCharsetOffers(std::string_view afterRequest) {
  // An offer of translation tables comes first as "[TTABLE]" and a version byte.
  constexpr std::string_view kTableMark = "[TTABLE]";
  if (afterRequest.substr(0, kTableMark.size()) == kTableMark) {
    // Nine bytes go, the eight of the mark and the version; min keeps a request cut short from
    // removing more than it has.
    afterRequest.remove_prefix(std::min(afterRequest.size(), kTableMark.size() + 1));
  }
  std::vector<std::string> offers;
  if (afterRequest.empty()) return offers;
  // The game picks the separator by sending it first: ";UTF-8;ISO-8859-1" gives two names split at
  // ";". Doubled or trailing separators yield no empty names.
  const char separator = afterRequest.front();
  afterRequest.remove_prefix(1);
  while (!afterRequest.empty()) {
    std::size_t end = afterRequest.find(separator);
    std::string_view name = afterRequest.substr(0, end);
    if (!name.empty()) offers.emplace_back(name);
    if (end == std::string_view::npos) break;
    afterRequest.remove_prefix(end + 1);
  }
  return offers;
}

std::vector<MsspVariable> ReadMssp(std::string_view payload) {
  std::vector<MsspVariable> variables;
  std::string* filling = nullptr;  // the name or value being read; bytes before the first VAR belong to none
  for (char c : payload) {
    auto byte = static_cast<unsigned char>(c);
    if (byte == kMsspVar) {
      variables.emplace_back();
      // The pointer is set anew after each emplace_back, because growing a vector may move its
      // elements and leave an older pointer dangling.
      filling = &variables.back().name;
    } else if (byte == kMsspVal) {
      if (variables.empty()) continue;
      variables.back().values.emplace_back();
      filling = &variables.back().values.back();
    } else if (filling != nullptr) {
      *filling += c;
    }
  }
  return variables;
}

std::string JsonString(std::string_view text) {
  std::string json = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
      json += escaped;
    } else {
      json += c;
    }
  }
  return json + "\"";
}

}  // namespace kelda::telnet
