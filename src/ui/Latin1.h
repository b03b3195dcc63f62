#pragma once
// The widget boundary: the program's texts are single bytes, Qt's are
// Unicode. Latin-1 maps every byte to one character and back, so no byte from
// the game or from kelda.ini is ever changed on the way through a widget.

#include <QString>
#include <string>
#include <string_view>

#include "platform/TextEncoding.h"

namespace kelda {

inline QString ToQt(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string FromQt(const QString& text) {
  QByteArray bytes = text.toLatin1();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// Bytes in the coding a line was found to be in ([Display] Encoding), and
// typed text as bytes in the coding the game reads.
inline QString ToQt(std::string_view text, TextCoding coding) {
  if (coding == TextCoding::Latin1) return ToQt(text);
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string FromQt(const QString& text, TextCoding coding) {
  QByteArray typed = text.toUtf8();
  return EncodeForGame(std::string_view(typed.constData(), static_cast<std::size_t>(typed.size())), coding);
}

}  // namespace kelda
