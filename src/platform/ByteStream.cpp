/*
 * Puts the errno of a failed receive or send into words for the player, with the C library's text
 * for errors not listed.
 */
#include "platform/ByteStream.h"

#include <cerrno>
#include <cstring>

#include "platform/TextRules.h"

namespace kelda {

std::string SocketFailure(int error) {
  switch (error) {
    case ECONNRESET: return "the game reset the connection";
    case EPIPE:
    case ENOTCONN: return "the connection is closed";
    case ETIMEDOUT: return "the connection timed out";
    case ENETUNREACH:
    case EHOSTUNREACH: return "the network between here and the game went down";
    default: {
      std::string words = std::strerror(error);
      // Lowercased because the words continue a sentence within brackets.
      if (!words.empty()) words[0] = LowerChar(words[0]);
      return "the connection failed (" + words + ")";
    }
  }
}

}  // namespace kelda
