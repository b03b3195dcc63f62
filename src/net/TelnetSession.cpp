/*
 * Turns settings and the state of the terminal and view into options for a telnet engine, and
 * turns the events that engine reports back into changes of the session. StartTelnet comes first
 * for a connection: it empties the kept game data and puts a new engine in the session.
 * HandleTelnetEvents then works through each batch of events, keeping GMCP and MSSP data for the
 * two report functions and masking or unmasking the command line. Changes of size or colours go
 * the other way, through the engine, whose returned bytes are sent only while connected. Most
 * functions accept a session without view, terminal or engine and then do less.
 */
#include "net/TelnetSession.h"

#include <QTimer>
#include <algorithm>
#include <utility>

#include "session/Session.h"
#include "session/View.h"
#include "net/Gmcp.h"
#include "net/Send.h"
#include "net/TelnetCodes.h"
#include "platform/TextRules.h"
#include "settings/SettingsKeys.h"
#include "screen/Scrollback.h"
#include "terminal/Terminal.h"
#include "terminal/TerminalOptions.h"

namespace kelda {

namespace {

// A game naming ever new packages cannot make the kept messages grow
// without end: past this many packages, a new one is not kept.
constexpr std::size_t kMostGmcpPackages = 256;

// The key's own default is read as a truth value too and serves as the fallback, so a setting that
// is no readable truth value counts as that default rather than simply as off.
bool IsOn(Session& session, const KeyWithDefault& key) {
  return ReadTruth(ReadSetting(session.settings, key), ReadTruth(key.missing, false));
}

bool Utf8Allowed(EncodingSetting encoding) {
  return encoding == EncodingSetting::Auto || encoding == EncodingSetting::Utf8;
}

// What the terminal shows, as TTYPE names it and MTTS counts it.
void DescribeTerminal(Session& session, TelnetSettings& settings) {
  const bool fullColour = session.terminal && session.terminal->FullColour();
  // Colours switched off win over what the terminal can do: with ansiHandling 0 a full colour
  // terminal is still DUMB, and the only bit that can remain in mtts is the UTF-8 one.
  const bool colours = session.state.display.ansiHandling != 0;
  // Without a terminal the encoding counts as single bytes, so UTF-8 is neither claimed in mtts
  // nor allowed, and the character set becomes ISO-8859-1.
  const EncodingSetting encoding = session.terminal ? session.terminal->options.encoding : EncodingSetting::SingleBytes;
  unsigned mtts = Utf8Allowed(encoding) ? telnet::kMttsUtf8 : 0;
  if (!colours) {
    settings.terminalKind = "DUMB";
  } else if (fullColour) {
    settings.terminalKind = "XTERM-256COLOR";
    mtts |= telnet::kMttsAnsi | telnet::kMtts256Colours | telnet::kMttsTrueColour;
  } else {
    settings.terminalKind = "ANSI";
    mtts |= telnet::kMttsAnsi;
  }
  settings.mtts = mtts;
  settings.utf8Allowed = Utf8Allowed(encoding);
  // Auto reads a line of UTF-8 as such and sends UTF-8 until the game writes Latin-1.
  settings.characterSet = Utf8Allowed(encoding) ? "UTF-8" : "ISO-8859-1";
}

// The rows and characters the player sees: those of the terminal's font
// that fit its surface, and with a fixed layout no more rows than the line
// count shows. Before the window has settled at its size, none is known.
TerminalSize SizeSeen(Session& session) {
  if (session.view == nullptr || !session.state.display.terminalSizeSettled) return {0, 0};  // not known
  TerminalSize size = session.view->TerminalFits();
  const int lines = session.state.display.linesPerScreen;
  const bool followsWindow = session.terminal && session.terminal->options.followWindow;
  // The line count only ever lowers the rows: if 50 fit and the count gives 25, 25 are reported,
  // but if just 20 fit, it stays 20. A count of zero or less sets no limit.
  if (!followsWindow && lines > 0) size.rows = std::min(size.rows, RowsOfLinesPerScreen(lines));
  return size;
}

// Keeps one entry per package, compared without regard to case. A repeated package has its JSON
// replaced in place, so entries stay in the order of first arrival and known packages are still
// updated when the list is full. A message without a blank is kept with empty JSON.
void KeepGmcp(Session& session, std::string_view message, const GmcpMessage& read) {
  std::vector<TelnetState::GmcpEntry>& kept = session.state.telnet.gmcp;
  std::size_t blank = message.find(' ');
  std::string json = blank == std::string_view::npos ? std::string() : Trim(message.substr(blank + 1));
  for (TelnetState::GmcpEntry& entry : kept) {
    if (EqualsNoCase(entry.package, read.package)) {
      entry.json = std::move(json);
      return;
    }
  }
  if (kept.size() < kMostGmcpPackages) kept.push_back({read.package, std::move(json)});
}

void KeepMssp(Session& session, const std::vector<telnet::MsspVariable>& variables) {
  std::vector<TelnetState::MsspEntry>& kept = session.state.telnet.mssp;
  // Each list replaces the one before it as a whole, so a variable absent from the new list is
  // gone.
  kept.clear();
  for (const telnet::MsspVariable& variable : variables) kept.push_back({variable.name, variable.values});
}

void SayError(Session& session, const std::string& text) { PrintToScreen(session, text, kKeldaError); }

// What the game sent, with its article, to start a sentence.
std::string WhatWasSent(unsigned char option) {
  switch (option) {
    case telnet::kGmcp: return "A GMCP message";
    case telnet::kMssp: return "An MSSP list";
    case telnet::kTerminalType: return "A terminal type request";
    case telnet::kNewEnviron: return "An environment request";
    case telnet::kCharset: return "A character set request";
    default: return "A telnet subnegotiation (option " + Decimal(option) + ")";
  }
}

}  // namespace

TelnetSettings ReadTelnetSettings(Session& session) {
  TelnetSettings settings;
  // Returning here skips the terminal description and the size as well, so everything keeps the
  // defaults of TelnetSettings.
  if (!IsOn(session, key::kTelnetNegotiate)) return settings;
  settings.echo = IsOn(session, key::kTelnetEcho);
  settings.suppressGoAhead = IsOn(session, key::kTelnetSga);
  settings.endOfRecord = IsOn(session, key::kTelnetEor);
  settings.terminalType = IsOn(session, key::kTelnetTtype);
  settings.windowSize = IsOn(session, key::kTelnetNaws);
  settings.environment = IsOn(session, key::kTelnetNewEnviron);
  settings.charset = IsOn(session, key::kTelnetCharset);
  settings.mssp = IsOn(session, key::kTelnetMssp);
  settings.compression = IsOn(session, key::kTelnetMccp);
  settings.gmcp = IsOn(session, key::kTelnetGmcp);
  DescribeTerminal(session, settings);
  TerminalSize size = SizeSeen(session);
  settings.columns = size.columns;
  settings.rows = size.rows;
  return settings;
}

void StartTelnet(Session& session) {
  TelnetSettings settings = ReadTelnetSettings(session);
  TelnetState& state = session.state.telnet;
  state.gmcp.clear();
  state.mssp.clear();
  // The order is the meaning: vitalsFields is filled by position, current value before maximum,
  // and it must not have more elements than this list, since its size bounds the loop.
  const KeyWithDefault* fields[] = {&key::kGmcpHp, &key::kGmcpHpMax, &key::kGmcpMp,
                                    &key::kGmcpMpMax, &key::kGmcpCr, &key::kGmcpCrMax};
  for (std::size_t i = 0; i < state.vitalsFields.size(); ++i) {
    state.vitalsFields[i] = Trim(ReadSetting(session.settings, *fields[i]));
  }
  session.telnet = std::make_unique<TelnetEngine>(std::move(settings));
  if (session.terminal) session.terminal->gameEncoding.ForgetAgreement();
  // A connection that ended in the middle of a password would otherwise leave the command line
  // masked for the new game.
  EndSecretTyping(session);
}

// Events take effect in the order given, so an EchoOn followed by an EchoOff in one batch masks
// and then unmasks. Vitals are collected rather than applied here; two Char.Vitals messages in a
// batch give two elements, oldest first.
std::vector<GmcpVitals> HandleTelnetEvents(Session& session, const std::vector<TelnetEvent>& events) {
  using Kind = TelnetEvent::Kind;
  std::vector<GmcpVitals> vitals;
  for (const TelnetEvent& event : events) {
    switch (event.kind) {
      case Kind::EchoOn:
        session.state.connection.typingSecret = true;
        if (session.view) {
          // The text has to be saved now, before any secret is typed, because EndSecretTyping uses
          // it to tell the two apart.
          session.state.connection.typedBeforeSecret = session.view->CommandLine();
          session.view->MaskCommandLine(true);
        }
        break;
      case Kind::EchoOff:
        EndSecretTyping(session);
        break;
      case Kind::Gmcp:
        // A message that ReadGmcp cannot read is passed over: nothing is kept or reported.
        if (std::optional<GmcpMessage> message = ReadGmcp(event.text)) {
          KeepGmcp(session, event.text, *message);
          if (IsPackage(*message, "Char.Vitals")) vitals.push_back({message->data});
        }
        break;
      case Kind::Mssp:
        KeepMssp(session, event.variables);
        break;
      case Kind::CharsetAgreed:
        // Agreement on another character set leaves gameEncoding as it was.
        if (session.terminal && EqualsNoCase(event.text, "UTF-8")) {
          session.terminal->gameEncoding.Agree(TextCoding::Utf8);
        }
        break;
      case Kind::CompressionFailed:
        SayError(session, "Compressed output from the game could not be read (" + event.text +
                              "); compression is off for this connection.");
        break;
      case Kind::SubnegotiationDropped:
        SayError(session, WhatWasSent(event.option) + " from the game longer than 64 KiB was refused.");
        break;
      case Kind::PromptsMarked:
      case Kind::CompressionStarted:
      case Kind::CompressionEnded:
        break;
    }
  }
  return vitals;
}

void SendWindowSize(Session& session) {
  if (!session.state.connection.connected || !session.telnet) return;
  TerminalSize size = SizeSeen(session);
  SendTelnetReplies(session, session.telnet->SetWindowSize(size.columns, size.rows));
}

void TerminalShown(Session& session) {
  if (session.WindowSizeWait) session.WindowSizeWait->start();
}

void WindowSizeSettled(Session& session) {
  // Must be set before sending, since SizeSeen gives zero by zero until it is true.
  session.state.display.terminalSizeSettled = true;
  SendWindowSize(session);
}

void TerminalLookChanged(Session& session) {
  if (!session.telnet) return;
  TelnetSettings described;
  DescribeTerminal(session, described);
  // The engine is told even while not connected, so that its description stays current; only the
  // sending depends on the connection. The character set worked out alongside is not passed on.
  const std::string bytes = session.telnet->SetTerminal(described.terminalKind, described.mtts);
  if (session.state.connection.connected) SendTelnetReplies(session, bytes);
}

bool GameHidesTheEcho(const Session& session) {
  return session.telnet && session.telnet->IsOn(telnet::kEcho, TelnetSide::Game);
}

void EndSecretTyping(Session& session) {
  ConnectionState& connection = session.state.connection;
  // Makes the call harmless when nothing is masked, so both StartTelnet and an EchoOff can make it
  // without checking.
  if (!connection.typingSecret) return;
  connection.typingSecret = false;
  const std::string before = std::exchange(connection.typedBeforeSecret, {});
  if (session.view == nullptr) return;
  // What was typed while masked is half a password: shown unmasked, or sent
  // as a command, it would be echoed, recalled and logged. It goes, where it
  // is, without taking the focus from another window; what the player had
  // typed before the mask came on stays. An edit into that leaves no telling
  // which part is which, so then it all goes.
  const std::string typed = session.view->CommandLine();
  // With "say he" saved and "say hehunter" in the box, "say he" is kept; if the box now holds
  // "sahunter", the prefix is broken and nothing is. An empty saved text is a prefix of
  // everything, so the box is emptied.
  const std::string kept = typed.starts_with(before) ? before : std::string();
  // The text is replaced before the mask is lifted; the other order would uncover the secret.
  if (kept != typed) session.view->SetCommandLine(kept);
  session.view->MaskCommandLine(false);
}

// An empty package name selects every entry. The result is never empty, as a sentence stands in
// when nothing matches.
std::vector<std::string> GmcpReport(const Session& session, std::string_view package) {
  const std::vector<TelnetState::GmcpEntry>& kept = session.state.telnet.gmcp;
  std::vector<std::string> lines;
  for (const TelnetState::GmcpEntry& entry : kept) {
    if (package.empty() || EqualsNoCase(entry.package, package)) lines.push_back(entry.package + " " + entry.json);
  }
  if (lines.empty()) {
    lines.push_back(package.empty() ? "The game has sent no GMCP message."
                                    : "The game has sent no GMCP message of " + std::string(package) + ".");
  }
  return lines;
}

std::vector<std::string> MsspReport(const Session& session) {
  const std::vector<TelnetState::MsspEntry>& kept = session.state.telnet.mssp;
  std::vector<std::string> lines;
  for (const TelnetState::MsspEntry& entry : kept) {
    std::string line = entry.name + ":";
    // Values "4000" and "4001" of PORT give "PORT: 4000, 4001"; a variable without values ends at
    // its colon.
    for (std::size_t i = 0; i < entry.values.size(); ++i) line += (i == 0 ? " " : ", ") + entry.values[i];
    lines.push_back(std::move(line));
  }
  if (lines.empty()) lines.push_back("The game has sent no MSSP variables.");
  return lines;
}

}  // namespace kelda
