#include "net/Receive.h"

#include "app/Session.h"

namespace kelda {

void ReaderTick(Session&) {}
void ReceiveData(Session&) {}
void ProcessIncoming(Session&, const std::string&) {}
long SplitWords(Session&, const std::string&) { return 0; }

}  // namespace kelda
