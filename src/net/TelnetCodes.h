#pragma once
// The bytes of the telnet protocol that the engine and its codecs speak, and
// the options it knows by number.

namespace kelda::telnet {

// Commands: IAC and what may follow it.
inline constexpr unsigned char kIAC = 255;
inline constexpr unsigned char kDONT = 254;
inline constexpr unsigned char kDO = 253;
inline constexpr unsigned char kWONT = 252;
inline constexpr unsigned char kWILL = 251;
inline constexpr unsigned char kSB = 250;
inline constexpr unsigned char kGA = 249;
inline constexpr unsigned char kNOP = 241;
inline constexpr unsigned char kSE = 240;
inline constexpr unsigned char kEOR = 239;

// Options.
inline constexpr unsigned char kEcho = 1;
inline constexpr unsigned char kSuppressGoAhead = 3;
inline constexpr unsigned char kTerminalType = 24;
inline constexpr unsigned char kEndOfRecord = 25;
inline constexpr unsigned char kWindowSize = 31;
inline constexpr unsigned char kNewEnviron = 39;
inline constexpr unsigned char kCharset = 42;
inline constexpr unsigned char kMssp = 70;
inline constexpr unsigned char kCompress2 = 86;
inline constexpr unsigned char kGmcp = 201;

// TTYPE and NEW-ENVIRON: what the game asks and what the client answers.
inline constexpr unsigned char kIs = 0;
inline constexpr unsigned char kSend = 1;
inline constexpr unsigned char kInfo = 2;

// NEW-ENVIRON: the marks inside a list of variables.
inline constexpr unsigned char kEnvVar = 0;
inline constexpr unsigned char kEnvValue = 1;
inline constexpr unsigned char kEnvEsc = 2;
inline constexpr unsigned char kEnvUserVar = 3;

// CHARSET.
inline constexpr unsigned char kCharsetRequest = 1;
inline constexpr unsigned char kCharsetAccepted = 2;
inline constexpr unsigned char kCharsetRejected = 3;
inline constexpr unsigned char kCharsetTableIs = 4;
inline constexpr unsigned char kCharsetTableRejected = 5;

// MSSP.
inline constexpr unsigned char kMsspVar = 1;
inline constexpr unsigned char kMsspVal = 2;

// The capability bits of the MUD terminal type standard, sent as "MTTS <n>".
inline constexpr unsigned kMttsAnsi = 1;
inline constexpr unsigned kMttsVt100 = 2;
inline constexpr unsigned kMttsUtf8 = 4;
inline constexpr unsigned kMtts256Colours = 8;
inline constexpr unsigned kMttsMouseTracking = 16;
inline constexpr unsigned kMttsOscColourPalette = 32;
inline constexpr unsigned kMttsScreenReader = 64;
inline constexpr unsigned kMttsProxy = 128;
inline constexpr unsigned kMttsTrueColour = 256;

}  // namespace kelda::telnet
