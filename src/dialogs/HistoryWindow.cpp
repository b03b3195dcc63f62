/*
 * LoadHistoryWindow returns at once and leaves the session as it was.
 */
#include "dialogs/HistoryWindow.h"

#include "app/Session.h"

namespace kelda {

void LoadHistoryWindow(Session&) {}

}  // namespace kelda
