/*
 * Turns game lines, sent commands and the program's own notes into HTML elements for the log. A
 * game line is split into styled runs, each becoming a span with inline style, while times,
 * commands and notes take their colours from classes in the page head. All text passes through one
 * escaping step that also yields UTF-8. Nothing is written to disk here: the caller gets strings,
 * and must hand the attributes returned for one game line to the next so that colours carry over.
 */
#include "files/HtmlLog.h"

#include <cstdio>
#include <vector>

#include "files/LogText.h"
#include "platform/TextEncoding.h"
#include "screen/Scrollback.h"
#include "terminal/TerminalColours.h"

namespace kelda {

namespace {

// The mask keeps the number to six digits, so "#", the digits and the closing null exactly fill
// the 8 bytes: 0x00FF80 gives "#00ff80".
std::string Css(Colour colour) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(colour & 0xFFFFFF));
  return text;
}

// The text escaped for HTML and written in UTF-8, without the C1 controls
// that HTML forbids (the runs of a line hold no other control).
void AppendText(std::string& out, std::string_view text, TextCoding coding) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (const std::size_t control = C1ControlAt(text, at, coding)) {
      // The loop's own step adds the last byte: for C2 85 in UTF-8 the control is 2 long, so one
      // is added here.
      at += control - 1;
      continue;
    }
    const char c = text[at];
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default:
        // Latin-1 bytes from 0x80 up become two UTF-8 bytes: E9 gives C3 (C0 | 3) and A9 (80 |
        // 29). UTF-8 text is copied byte by byte.
        if (byte >= 0x80 && coding == TextCoding::Latin1) {
          out += static_cast<char>(0xC0 | (byte >> 6));
          out += static_cast<char>(0x80 | (byte & 0x3F));
        } else {
          out += c;
        }
    }
  }
}

void AppendTime(std::string& record, std::string_view time) {
  if (time.empty()) return;
  record += "<span class=\"time\">";
  AppendText(record, time, TextCoding::Latin1);
  record += "</span>";
}

void AppendRun(std::string& record, const StyledRun& run, TextCoding coding) {
  std::string style = "color:" + Css(run.fore);
  // The page body already has this background, so only a differing one is written.
  if (run.back != kDarkBackground) style += ";background:" + Css(run.back);
  if (run.bold) style += ";font-weight:bold";
  if (run.faint) style += ";opacity:0.6";
  if (run.italic) style += ";font-style:italic";
  if (run.underline || run.strikethrough) {
    // Both lines must share one declaration, since a second text-decoration would replace the
    // first.
    style += ";text-decoration:";
    if (run.underline) style += " underline";
    if (run.strikethrough) style += " line-through";
  }
  record += "<span style=\"" + style + "\">";
  AppendText(record, run.text, coding);
  record += "</span>";
}

}  // namespace

std::string HtmlHead() {
  return "<!DOCTYPE html>\n"
         "<html lang=\"en\">\n"
         "<head>\n"
         "<meta charset=\"utf-8\">\n"
         "<title>KELDA Master game log</title>\n"
         "<style>\n"
         "body { background: " + Css(kDarkBackground) + "; color: " + Css(kDarkText) +
         "; font-family: \"DejaVu Sans Mono\", monospace; margin: 1em; }\n"
         "div { white-space: pre-wrap; }\n"
         ".time { color: " + Css(kTerminalColours[8]) + "; }\n"
         ".sent { color: " + Css(DarkKindColour(kSend)) + "; }\n"
         ".note { color: " + Css(DarkKindColour(kKelda)) + "; }\n"
         "</style>\n"
         "</head>\n"
         "<body>\n";
}

std::string HtmlNote(std::string_view note) {
  std::string line = "<div class=\"note\">";
  AppendText(line, note, TextCoding::Latin1);
  return line + "</div>\n";
}

TextAttributes AppendHtmlLine(std::string& record, std::string_view time, std::string_view line,
                              const TextAttributes& start) {
  std::vector<StyledRun> runs;
  const TextAttributes end = StyleLine(line, start, {DarkKindColour(kRecv), kDarkBackground, true}, runs);
  // Judged once on the whole line, so that all its runs are read alike.
  const TextCoding coding = LogCoding(line);
  record += "<div>";
  AppendTime(record, time);
  for (const StyledRun& run : runs) AppendRun(record, run, coding);
  // An empty line keeps its height.
  if (runs.empty()) record += "<br>";
  record += "</div>\n";
  return end;
}

void AppendHtmlCommand(std::string& record, std::string_view time, std::string_view command) {
  record += "<div class=\"sent\">";
  AppendTime(record, time);
  record += "&gt; ";
  // Written as a game line is: its sequences and controls draw nothing.
  std::string visible;
  VisibleText(command, visible);
  // C1 controls still in the visible text are dropped here.
  AppendText(record, visible, LogCoding(visible));
  record += "</div>\n";
}

}  // namespace kelda
