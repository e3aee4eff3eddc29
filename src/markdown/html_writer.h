#pragma once
// The HTML fragment writer: parsed blocks → the body of the printed and
// exported page. Its elements, classes and attributes are the contract with
// the page's print stylesheet. No active content and no outside resource ever
// comes from the note: every text is escaped, only safe link targets become
// anchors, and images are written as a text placeholder.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "markdown/document.h"

namespace bw {

// Appends one block. Headings carry id="{heading_anchor of their source
// text}" (left out when that is empty): the anchor the table-of-contents
// command writes for the same title, so its links reach them.
void write_block_html(std::string& out, const Block& block);
void render_inline_html(std::string& out, const std::vector<Span>& spans);
// "<tag>", the spans, "</tag>".
void write_tag_html(std::string& out, std::string_view tag, const std::vector<Span>& spans);

// Escapes " & ' < > and drops the control characters U+0000–U+001F (but tab
// and line feed) and U+007F–U+009F.
void escape_html(std::string& out, std::string_view text);

// The one rule for following a link out of the note: the URL trimmed, when it
// is http://, https:// or mailto: (any letter case) with something after the
// scheme and holds no whitespace or control character; else none.
std::optional<std::string> safe_link_url(std::string_view url);

// A link inside the page: "#" and at least one more character, trimmed, under
// the same whitespace and control-character rule. Only the HTML writer lets
// these through (as href, class "bare": they are not external, so the printed
// page does not spell out their address); they never leave the page.
std::optional<std::string> in_page_link_url(std::string_view url);

}  // namespace bw
