#pragma once
// What a command-line tool wrote for a terminal, made fit for a message: the
// tail of its standard error from the start of a line, and its text as a
// terminal would have left it on screen, without colour, cursor or charset
// sequences and without the states a carriage return wrote over.
//
//   std::string tail = bw::text_tail(stderr_text, 2000);  // last lines, at most 2000 characters
//   std::string shown = bw::terminal_plain_text("\x1b[31mError:\x1b(B failed\n50%\r100%\n");
//   // shown == "Error: failed\n100%\n"
#include <cstddef>
#include <string>
#include <string_view>

namespace bw {

// The last `max_chars` characters (Unicode scalar values) of valid UTF-8
// text. When that cuts a line, the tail starts at the next line instead, so
// long as some non-blank text follows it; a single long line is kept cut.
std::string text_tail(std::string_view text, std::size_t max_chars);

// The text with every terminal escape removed whole (CSI, OSC ended by BEL
// or ST, DCS/SOS/PM/APC strings, and the two- and three-byte escapes such as
// ESC ( B, ESC # 8, ESC 7, ESC =), each line reduced to what was written
// after its last carriage return, next line (NEL) made a line feed, and the
// remaining control characters other than line feed and tab dropped. Everything else is kept as it is.
std::string terminal_plain_text(std::string_view text);

}  // namespace bw
