/*
 * Keeps the terminal's caption in the session's display state and passes it to the view at each
 * change, so that Caption returns what was last shown.
 */
#include "terminal/Caption.h"

#include "app/Session.h"
#include "app/View.h"

namespace kelda {

void SetCaption(Session& session, std::string_view caption) {
  session.state.display.caption.assign(caption);
  session.view->ShowTerminalCaption(session.state.display.caption);
}

void SetCaption(Session& session, std::initializer_list<std::string_view> pieces) {
  std::string& caption = session.state.display.caption;
  // The old caption is emptied before the pieces are joined, so no piece may be a view into it.
  caption.clear();
  for (std::string_view piece : pieces) caption.append(piece);
  session.view->ShowTerminalCaption(caption);
}

const std::string& Caption(const Session& session) { return session.state.display.caption; }

void ShowServerCaption(Session& session) {
  const ConnectionState& connection = session.state.connection;
  if (connection.connectionMade && !connection.connected) {
    SetCaption(session, "Connection closed.");
  } else if (!connection.connected && connection.mudAddress.empty()) {
    // An address that is set while no connection has been made yet goes to the last branch, and is
    // shown with its port.
    SetCaption(session, "Not connected.");
  } else {
    SetCaption(session, {connection.mudAddress, ":", connection.mudPort, connection.encrypted ? " (encrypted)" : ""});
  }
}

}  // namespace kelda
