#pragma once
// A front-matter block kept as read, so that saving a note another tool
// wrote changes only the entries of the fields the user changed.
//
//   std::size_t body_start = 0;
//   FrontMatter fm = parse_front_matter(text, body_start);   // fm.source set for a foreign block
//   fm.color = NoteColor::Mint;
//   std::string saved = serialize_note(fm, body);            // only the "color" entry differs
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/note.h"

namespace bw {

// The keys the program reads into fields, in the order it writes them.
enum class OwnKey : uint8_t { Title, Color, Pinned, Tags, Created, Updated };
inline constexpr std::array<std::string_view, 6> OWN_KEY_NAMES = {"title", "color", "pinned",
                                                                  "tags",  "created", "updated"};
std::optional<OwnKey> own_key_named(std::string_view key);

// What the program reads from its own keys.
struct OwnFields {
    std::optional<std::string> title;
    std::optional<std::string> created;
    std::optional<std::string> updated;
    std::vector<std::string> tags;
    bool pinned = false;
    NoteColor color = NoteColor::Default;
    bool operator==(const OwnFields&) const = default;
};
OwnFields own_fields_of(const FrontMatter& fm);
void set_own_fields(FrontMatter& fm, OwnFields fields);
// Whether a "pinned" value (quotes and escapes undone) pins the note.
bool reads_as_pinned(std::string_view value);
// Whether the field of `key` holds the same value in both.
bool same_field(const OwnFields& a, const OwnFields& b, OwnKey key);

// One top-level entry of an own key: whole lines of `head`, from its key
// line through its last continuation line or list item, line ends included.
struct OwnEntry {
    OwnKey key;
    std::size_t begin = 0;
    std::size_t end = 0;
};

struct FrontMatterSource {
    // The file's bytes before the body: byte-order mark, opening line, block
    // lines, closing line and the empty lines after it.
    std::string head;
    // Where the closing line starts in `head`: keys new to the block go there.
    std::size_t close_begin = 0;
    // What a key new to the block is indented with: that of the block's
    // top-level keys (a block may be indented as a whole).
    std::string indent;
    std::vector<OwnEntry> entries;  // in file order
    OwnFields read;                 // the fields as read from the block
};

// The values of the own keys in a block (the lines between the delimiters,
// line ends included) as a YAML 1.2 reader gives them, and the entries of
// those keys as byte ranges of `block`. None when the block is not YAML the
// program can take apart by entries (a syntax error, a repeated own key, a
// top level that is not a mapping of one key per line).
struct YamlBlock {
    OwnFields fields;
    std::vector<OwnEntry> entries;
    std::string indent;  // the top-level keys' indentation
};
std::optional<YamlBlock> read_yaml_block(std::string_view block);

}  // namespace bw
