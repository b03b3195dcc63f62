/*
 * Keeps the status line's text in the session's display state and works out what the two windows
 * show. Both SetCaption forms store the text first, then hand the stored string to the view;
 * ShowServerCaption picks that text from the connection's flags. The functions that return a shown
 * caption change nothing: they choose between a caption in words, built afresh from the
 * connection, and the plain one.
 */
#include "screen/Caption.h"

#include "session/Session.h"
#include "session/View.h"

namespace kelda {

void SetCaption(Session& session, std::string_view caption) {
  session.state.display.caption.assign(caption);
  session.view->ShowTerminalCaption(session.state.display.caption);
}

// The pieces must not view the stored caption itself: it is cleared before they are read.
void SetCaption(Session& session, std::initializer_list<std::string_view> pieces) {
  std::string& caption = session.state.display.caption;
  caption.clear();
  for (std::string_view piece : pieces) caption.append(piece);
  session.view->ShowTerminalCaption(caption);
}

const std::string& Caption(const Session& session) { return session.state.display.caption; }

void ShowServerCaption(Session& session) {
  const ConnectionState& connection = session.state.connection;
  // A failed connect is tested first, so it wins when connectionMade is set too. With neither flag
  // set, an address alone reaches the last branch.
  if (connection.connectFailed && !connection.connected) {
    SetCaption(session, {"Not connected to ", connection.mudAddress, ":", connection.mudPort, "."});
  } else if (connection.connectionMade && !connection.connected) {
    SetCaption(session, "Connection closed.");
  } else if (!connection.connected && connection.mudAddress.empty()) {
    SetCaption(session, "Not connected.");
  } else {
    SetCaption(session, {connection.mudAddress, ":", connection.mudPort, connection.encrypted ? " (encrypted)" : ""});
  }
}

namespace {

std::string GameInWords(const Session& session) {
  const ConnectionState& connection = session.state.connection;
  const std::string game = connection.mudAddress.empty() ? std::string() : connection.mudAddress + ":" + connection.mudPort;
  // Tested before `connected`, so an attempt under way hides the other states.
  if (connection.connecting || connection.dialing) {
    return game.empty() ? "Connecting..." : "Connecting to " + game + "...";
  }
  if (game.empty()) return "Not connected";
  if (connection.connected) {
    const std::string shown = connection.encrypted ? game + " (encrypted)" : game;
    return shown + (connection.typingSecret ? " - connected, typing a password" : " - connected");
  }
  return game + (connection.connectionMade && !connection.connectFailed ? " - connection closed" : " - not connected");
}

}  // namespace

std::string ShownTerminalCaption(const Session& session) {
  return session.state.desktop.captionsInWords ? GameInWords(session) : Caption(session);
}

// With captions in words, `caption` is ignored.
std::string ShownMainCaption(const Session& session, std::string_view caption) {
  if (!session.state.desktop.captionsInWords) return std::string(caption);
  return GameInWords(session) + " - " + session.state.appTitle;
}

}  // namespace kelda
