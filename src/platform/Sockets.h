#pragma once
// Our own Windows Sockets 1.1 calls over POSIX sockets: the calls the
// connection uses, with the Windows error numbers the program prints and the
// Windows blocking rules.
//
// A socket blocks until it is registered for notifications with
// WSAAsyncSelect; from then on it is non-blocking and asking for blocking
// mode again is refused. A blocking call lets nothing else run meanwhile and
// never waits longer than its limit; the connection registers as soon as it
// is made, so that only the old connect's attempts block.
//
// Registration watches the socket with a QSocketNotifier: when data arrives
// or the peer closes, the notification is handed to the registered sink once;
// it is armed again only by the next recv, so a slow reader is never flooded.
// Asked for, write readiness is told once at registration and then once after
// each send refused for a full buffer, when the socket can take more.
//
// A connection opened elsewhere (by the dialer, plain or encrypted) is
// adopted as a byte stream: the same calls then read, write and count
// through the stream, so the receive and send paths treat both alike.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/SocketAddress.h"

class QSocketNotifier;

namespace kelda {
class ByteStream;
}

// The C library may define htons as a macro; the sockets layer has its own.
#ifdef htons
#undef htons
#endif

namespace kelda {

namespace wsa {
inline constexpr int kEINTR = 10004;
inline constexpr int kEACCES = 10013;
inline constexpr int kEFAULT = 10014;
inline constexpr int kEINVAL = 10022;
inline constexpr int kEMFILE = 10024;
inline constexpr int kEWOULDBLOCK = 10035;
inline constexpr int kEINPROGRESS = 10036;
inline constexpr int kEALREADY = 10037;
inline constexpr int kENOTSOCK = 10038;
inline constexpr int kEMSGSIZE = 10040;
inline constexpr int kEAFNOSUPPORT = 10047;
inline constexpr int kEADDRINUSE = 10048;
inline constexpr int kEADDRNOTAVAIL = 10049;
inline constexpr int kENETDOWN = 10050;
inline constexpr int kENETUNREACH = 10051;
inline constexpr int kECONNABORTED = 10053;
inline constexpr int kECONNRESET = 10054;
inline constexpr int kENOBUFS = 10055;
inline constexpr int kEISCONN = 10056;
inline constexpr int kENOTCONN = 10057;
inline constexpr int kESHUTDOWN = 10058;
inline constexpr int kETIMEDOUT = 10060;
inline constexpr int kECONNREFUSED = 10061;
inline constexpr int kEHOSTUNREACH = 10065;
inline constexpr int kVERNOTSUPPORTED = 10092;
inline constexpr int kNOTINITIALISED = 10093;
inline constexpr int kHOST_NOT_FOUND = 11001;

inline constexpr int kAF_INET = 2;
inline constexpr int kSOCK_STREAM = 1;
inline constexpr int kSOCKET_ERROR = -1;
inline constexpr std::int32_t kINVALID_SOCKET = -1;
inline constexpr int kMSG_DONTROUTE = 4;

inline constexpr long kFIONREAD = 0x4004667F;
inline constexpr long kFIONBIO = static_cast<long>(0x8004667EUL);

inline constexpr long kFD_READ = 1;
inline constexpr long kFD_WRITE = 2;
inline constexpr long kFD_OOB = 4;
inline constexpr long kFD_ACCEPT = 8;
inline constexpr long kFD_CONNECT = 16;
inline constexpr long kFD_CLOSE = 32;

inline constexpr std::uint32_t kINADDR_NONE = 0xFFFFFFFFu;

// The errors of a receive or a send that mean the peer has closed or reset
// the connection, as a receive of nothing at all does.
constexpr bool MeansConnectionGone(int error) {
  return error == kECONNRESET || error == kECONNABORTED || error == kENOTCONN || error == kESHUTDOWN;
}
}  // namespace wsa

// The host entry of a name look-up.
struct HostEntry {
  std::string name;
  std::vector<std::string> aliases;
  std::int16_t addressType = 0;
  std::int16_t addressLength = 0;
  std::vector<std::uint32_t> addresses;  // network byte order
};

class Sockets {
 public:
  // How long one blocking connect attempt, receive or send may wait.
  static constexpr int kConnectLimitMs = 10000;
  static constexpr int kReceiveLimitMs = 10000;
  static constexpr int kSendLimitMs = 10000;

  Sockets();
  ~Sockets();
  Sockets(const Sockets&) = delete;
  Sockets& operator=(const Sockets&) = delete;

  int WSAStartup(std::uint16_t versionRequested);
  int WSACleanup();
  int WSAGetLastError() const { return lastError_; }
  void WSASetLastError(int error) { lastError_ = error; }
  int WSACancelBlockingCall();
  // Registers for notifications; `sink` receives `message` with the event:
  // kFD_READ when the socket can be read or was closed (the next recv tells
  // which), kFD_WRITE when it can take more to send.
  int WSAAsyncSelect(std::int16_t socket, std::function<void(int message, long event)> sink, int message,
                     long events);

  std::int32_t socket(int family, int type, int protocol);
  int bind(std::int32_t socket, const SocketAddress& address, int length);
  int connect(std::int32_t socket, const SocketAddress& address, int length);
  int closesocket(std::int16_t socket);
  int recv(std::int32_t socket, char* buffer, int length, int flags);
  int send(std::int16_t socket, const char* buffer, int length, int flags);
  int ioctlsocket(std::int16_t socket, long command, unsigned long* argument);

  // Takes over an open connection; its handle serves every call above. It
  // blocks until registered, as a socket made here does.
  std::int32_t Adopt(std::unique_ptr<ByteStream> stream);
  // Whether the handle is an adopted stream that is encrypted.
  bool Encrypted(std::int32_t socket) const;
  // What went wrong with the last call that failed on the connection, in
  // words and without a number.
  const std::string& LastFailure() const { return lastFailure_; }

  int gethostname(char* name, int length);
  std::optional<HostEntry> gethostbyname(const std::string& name);
  static std::uint32_t inet_addr(const std::string& text);
  static std::optional<std::string> inet_ntoa(std::uint32_t address);
  static std::uint16_t htons(std::uint16_t value);

  // Test hooks: whether a socket is registered, and the limits in force.
  bool IsRegistered(std::int32_t socket) const;
  // How many sends have been made on any socket.
  std::uint64_t SendCalls() const { return sendCalls_; }
  void SetLimitsForTest(int connectMs, int receiveMs, int sendMs);

 private:
  struct Registration;
  enum class WaitResult { Ready, TimedOut, Cancelled, Failed };

  bool CheckStarted();
  // Whether the handle is a socket this layer opened and has not closed;
  // sets 10038 when it is not.
  bool CheckOwned(std::int32_t socket);
  int Fail(int error);
  int FailFromErrno();
  bool IsBlocking(int fd) const;
  WaitResult WaitFor(int fd, short events, int limitMs);
  void Arm(int fd);
  void ArmWrite(int fd);
  ByteStream* StreamOf(int fd) const;
  int StreamRecv(int fd, ByteStream& stream, char* buffer, int length);
  int StreamSend(int fd, ByteStream& stream, const char* buffer, int length);
  // A stream may hold decrypted data that the socket no longer shows: its
  // read notice is told from the event loop, once, as the socket's would be.
  void NoticeHeldData(int fd, ByteStream& stream);

  int startups_ = 0;
  int lastError_ = 0;
  bool inBlockingCall_ = false;
  bool cancelRequested_ = false;
  // Only sockets opened here are ever touched: a closed handle's number may
  // come back for some other descriptor of the process.
  std::set<int> owned_;
  std::map<int, std::unique_ptr<Registration>> registrations_;
  std::map<int, bool> nonBlocking_;  // sockets put in non-blocking mode by FIONBIO
  std::map<int, std::unique_ptr<ByteStream>> streams_;  // adopted connections, by handle
  std::string lastFailure_;
  int connectLimitMs_ = kConnectLimitMs;
  int receiveLimitMs_ = kReceiveLimitMs;
  int sendLimitMs_ = kSendLimitMs;
  std::uint64_t sendCalls_ = 0;
};

}  // namespace kelda
