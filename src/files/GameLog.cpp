#include "files/GameLog.h"

#include <cstdio>

#include "app/Session.h"

namespace kelda {

void AppendToLog(Session& session, std::string_view text) {
  std::FILE* log = std::fopen(session.state.logFileName.c_str(), "ab");
  if (log == nullptr) return;
  std::fwrite(text.data(), 1, text.size(), log);
  std::fwrite("\r\n", 1, 2, log);
  std::fclose(log);
}

}  // namespace kelda
