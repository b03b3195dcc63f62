#pragma once
// The receive path: the Reader poll, one receive, and the cutting of
// received text into lines, each handed through the per-line stages.

#include <string>

namespace kelda {

class Session;

// The socket notification the connection registers for.
inline constexpr int kSocketMessage = 22;

void ReaderTick(Session& session);
void ReceiveData(Session& session);
void ProcessIncoming(Session& session, const std::string& text);
// Keeps the words of a line in lineWords (slots 0..254); returns their number.
long SplitWords(Session& session, const std::string& line);

}  // namespace kelda
