#pragma once
// Heading anchors: the fragment a table-of-contents link points at and the
// id the HTML writer gives the heading, computed the same way on both sides.
#include <string>
#include <string_view>

namespace bw {

// Letters and digits lower-cased (full mapping), space, "-" and "_" as "-",
// every other character dropped; nothing else changes (equal titles give
// equal anchors, hyphen runs stay).
std::string heading_anchor(std::string_view title);
// The same, appended to `out`.
void append_heading_anchor(std::string& out, std::string_view title);

}  // namespace bw
