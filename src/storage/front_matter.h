#pragma once
// The note file's text format: the front-matter block, the display title
// chain, workspace-relative keys and timestamps. Pure text processing.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "storage/note.h"

namespace bw {

struct ParsedNote {
    FrontMatter front_matter;
    std::string body;
};

// Splits a note's decoded text into its front matter and body. A block
// that is not in the program's own form keeps its bytes in `source`, and its
// own keys are read as a YAML reader reads them (line by line when the
// block is not YAML).
ParsedNote parse_note_text(std::string_view text);
// The same, leaving only the body in `text` (no copy of the body is made).
FrontMatter parse_note_text_in_place(std::string& text);
// The front matter of `text` and the byte offset at which its body starts.
FrontMatter parse_front_matter(std::string_view text, std::size_t& body_start);
// The complete file text. A block another tool wrote (front_matter.source)
// comes back as it was read but for the entries of the fields that changed
// and keys new to it; otherwise the block is written in its fixed key order
// with one empty line after it. Then the body and a final line feed. Every line ends as `front_matter.line_end`
// says (a body's LF gets its CR in a CRLF note, typed lines included). Line
// breaks and control characters inside titles, tags and stamps are written
// as spaces so they cannot end the block early or make YAML readers refuse it.
std::string serialize_note(const FrontMatter& front_matter, std::string_view body);

// Where a written value stands: alone after "key: ", or as an item of a
// "[a, b]" list, where brackets, braces, commas and colons end a bare item.
enum class ValueContext { Block, Flow };
// The value bare when every YAML reader (1.1 or 1.2) reads it back as this
// same string, else in double quotes with backslashes and double quotes
// escaped: indicators, comment marks, booleans, nulls, numbers and dates in
// any case are quoted. `unquote_value` gives the value back either way.
std::string quote_value(std::string_view value, ValueContext where = ValueContext::Block);
std::string unquote_value(std::string_view text);
std::vector<std::string> split_tags(std::string_view value);

// The first "# " heading within the first 40 lines; a "##" line ends the search.
std::optional<std::string> first_heading_title(std::string_view body);
// The file stem (lossily decoded), else the "Untitled" text of the interface language.
std::string fallback_title(const std::filesystem::path& path);
std::string display_title(const FrontMatter& front_matter, std::string_view body, const std::filesystem::path& path);

// The workspace-relative key of `path`: its normal components below `root`
// joined by "/"; "" for the root. An absolute path that is not below root
// gives its absolute form ("/tmp/x.md"), which names it unmistakably.
std::string relative_key(const std::filesystem::path& root, const std::filesystem::path& path);

// The current local time as "%Y-%m-%d %H:%M:%S".
std::string now_timestamp();

}  // namespace bw
