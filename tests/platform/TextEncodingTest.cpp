/*
 * Checks the conversions between bytes and characters: which byte strings count as UTF-8, how many
 * characters they make, how the encoding setting is parsed and how typed text is encoded for the
 * game. Qt's own decoder is the measure for the character counts. GameEncoding is the one object
 * here with state: under the automatic setting NoteGameLine returns the coding of the line it is
 * given and may also change what ForSending answers next, so the order of its calls matters.
 */
#include "platform/TextEncoding.h"

#include <gtest/gtest.h>

#include <QList>
#include <QString>
#include <cstring>

namespace kelda {
namespace {

TEST(TextEncoding, Utf8IsValidOnlyInItsStandardForm) {
  struct Case {
    const char* bytes;
    bool valid;
  } cases[] = {
      {"", true},
      {"plain ASCII", true},
      {"caf\xc3\xa9", true},
      {"\xe2\x82\xac 5", true},
      {"\xf0\x9f\x98\x80", true},
      {"\xed\x9f\xbf", true},      // U+D7FF, just below the surrogates
      {"\xef\xbf\xbd", true},      // U+FFFD itself
      {"\xf4\x8f\xbf\xbf", true},  // U+10FFFF, the last code point
      {"caf\xe9", false},          // Latin-1
      {"\xc0\xaf", false},         // overlong "/"
      {"\xc1\xbf", false},
      {"\xe0\x80\xaf", false},
      {"\xf0\x80\x80\xaf", false},
      {"\xed\xa0\x80", false},  // a surrogate
      {"\xed\xbf\xbf", false},
      {"\xf4\x90\x80\x80", false},  // past U+10FFFF
      {"\xf5\x80\x80\x80", false},
      {"\xc3", false},  // cut short
      {"\xe2\x82", false},
      {"\x80", false},  // a continuation byte alone
      {"\xff", false},
  };
  // PrintToString escapes the bytes, so a failure on a broken sequence stays readable.
  for (const Case& c : cases) EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << testing::PrintToString(c.bytes);
}

TEST(TextEncoding, CharactersAreCountedAsTheWidgetShowsThem) {
  // Columns and find places count characters; the terminal shows what Qt
  // decodes, so both must agree on every byte string, broken ones included.
  for (const char* bytes : {"caf\xc3\xa9", "\xf0\x9f\x98\x80!", "caf\xe9", "\xe2\x82x", "\xe2\x82", "\xc0\xaf",
                            "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xf0\x9f\x98", "\x80\x80\xc3", "a\xffz"}) {
    // fromUtf8 puts U+FFFD where it cannot decode, so broken input has a character count too.
    QString shown = QString::fromUtf8(bytes);
    // toUcs4 makes one element of a surrogate pair: the smiley and "!" count as 2, where QString's
    // own size would be 3.
    EXPECT_EQ(CharCount(bytes, TextCoding::Utf8), static_cast<std::size_t>(shown.toUcs4().size()))
        << testing::PrintToString(bytes);
    EXPECT_EQ(CharCount(bytes, TextCoding::Latin1), std::strlen(bytes));
  }
  EXPECT_EQ(DecodeChar("\xe2\x82\xac", 0, TextCoding::Utf8).code, U'\u20AC');
  // E2 82 begins a three-byte character that "x" cuts off. The length is still 1, so a caller that
  // steps by it comes to 0x82 next and does not skip the "x".
  EXPECT_EQ(DecodeChar("\xe2\x82x", 0, TextCoding::Utf8).length, 1);
  EXPECT_EQ(DecodeChar("\xe9", 0, TextCoding::Latin1).code, U'\u00E9');
}

TEST(TextEncoding, SettingAndTheCodingOfEachLine) {
  EXPECT_EQ(ParseEncoding("Auto"), EncodingSetting::Auto);
  EXPECT_EQ(ParseEncoding(" utf-8 "), EncodingSetting::Utf8);
  EXPECT_EQ(ParseEncoding("UTF8"), EncodingSetting::Utf8);
  EXPECT_EQ(ParseEncoding("LATIN-1"), EncodingSetting::Latin1);
  EXPECT_EQ(ParseEncoding("Latin1"), EncodingSetting::Latin1);
  // The text that stands for a missing setting and a name that is not known, such as KOI8-R, end
  // in the same fallback.
  EXPECT_EQ(ParseEncoding("No default"), EncodingSetting::SingleBytes);
  EXPECT_EQ(ParseEncoding("KOI8-R"), EncodingSetting::SingleBytes);

  using enum TextCoding;
  EXPECT_EQ(CodingOfLine(EncodingSetting::Auto, "caf\xc3\xa9"), Utf8);
  EXPECT_EQ(CodingOfLine(EncodingSetting::Auto, "caf\xe9"), Latin1);
  EXPECT_EQ(CodingOfLine(EncodingSetting::Auto, "plain"), Utf8);
  // A fixed setting is not overruled by the bytes, neither by invalid UTF-8 here nor by valid
  // UTF-8 under Latin1 below.
  EXPECT_EQ(CodingOfLine(EncodingSetting::Utf8, "caf\xe9"), Utf8);
  EXPECT_EQ(CodingOfLine(EncodingSetting::Latin1, "caf\xc3\xa9"), Latin1);
  EXPECT_EQ(CodingOfLine(EncodingSetting::SingleBytes, "caf\xc3\xa9"), Latin1);
}

TEST(TextEncoding, TypedTextGoesOutAsTheGameLastWrote) {
  const char* typed = "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80";  // café € and a smiley
  EXPECT_EQ(EncodeForGame(typed, TextCoding::Utf8), typed);
  // The euro sign and the smiley have no Latin-1 byte. Each becomes a single "?", though they take
  // 3 and 4 bytes in UTF-8.
  EXPECT_EQ(EncodeForGame(typed, TextCoding::Latin1), "caf\xe9 ? ?");

  GameEncoding automatic(EncodingSetting::Auto);
  EXPECT_EQ(automatic.ForSending(), TextCoding::Utf8);
  EXPECT_EQ(automatic.NoteGameLine("Bienvenue \xe0 Paris"), TextCoding::Latin1);
  EXPECT_EQ(automatic.ForSending(), TextCoding::Latin1);
  // Plain ASCII tells nothing.
  EXPECT_EQ(automatic.NoteGameLine("Exits: north"), TextCoding::Utf8);
  // The ASCII line itself was reported as Utf8, yet sending stays with Latin1, the coding of the
  // last line that held other bytes.
  EXPECT_EQ(automatic.ForSending(), TextCoding::Latin1);
  automatic.NoteGameLine("Bienvenue \xc3\xa0 Paris");
  EXPECT_EQ(automatic.ForSending(), TextCoding::Utf8);

  for (EncodingSetting fixed : {EncodingSetting::Latin1, EncodingSetting::SingleBytes, EncodingSetting::Utf8}) {
    GameEncoding game(fixed);
    TextCoding sending = game.ForSending();
    // Under Auto these two lines would switch sending first to Utf8 and then to Latin1.
    game.NoteGameLine("caf\xc3\xa9");
    game.NoteGameLine("caf\xe9");
    EXPECT_EQ(game.ForSending(), sending);
    EXPECT_EQ(sending, fixed == EncodingSetting::Utf8 ? TextCoding::Utf8 : TextCoding::Latin1);
  }
}

}  // namespace
}  // namespace kelda
