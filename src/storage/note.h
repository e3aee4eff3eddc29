#pragma once
// A note in memory and its front matter: the records the scan fills, the
// search reads and the application edits.
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bw {

// A note's colour label, stored by name in the front matter.
enum class NoteColor : uint8_t { Default, Coral, Peach, Sand, Mint, Sage, Fog, Storm, Dusk, Blossom, Clay, Chalk };

inline constexpr std::size_t NOTE_COLOR_COUNT = 12;
inline constexpr std::array<std::string_view, NOTE_COLOR_COUNT> NOTE_COLOR_NAMES = {
    "default", "coral", "peach", "sand", "mint", "sage", "fog", "storm", "dusk", "blossom", "clay", "chalk"};

std::string_view note_color_name(NoteColor color);
// Exact stored name (lower case) → colour; nullopt for any other text.
std::optional<NoteColor> note_color_from_name(std::string_view name);

// The line of the block a kept line stood right under, when that line is the
// opening delimiter or a key the program reads into a field.
enum class FrontMatterAnchor : uint8_t { None, Open, Title, Color, Pinned, Tags, Created, Updated };

// One front-matter line the program does not interpret, kept so that a save
// writes it back. An empty key marks a raw line whose `value` is the whole
// line (": x" included, so it is written back as it was). `continuation` holds
// the indented or "- " list lines that followed the key line in the file,
// verbatim: nested YAML written by other tools stays under its key instead of
// being flattened. `line` is then the key line exactly as read, written back
// unchanged above them (and so is the line of an anchored one, below).
struct FrontMatterExtra {
    std::string key;
    std::string value;
    std::vector<std::string> continuation;
    std::string line;
    // Set for an indented or list line that stood right under a field's key
    // line (or the opening delimiter). Written among the other kept lines it
    // would read as nested under whichever key came before it, so it is written
    // right after that field's line instead, and never read as a field itself.
    FrontMatterAnchor anchor = FrontMatterAnchor::None;
    // A "title", "pinned" or "tags" key with nested lines whose value a later
    // line of the same key replaced: written just above that key's line so the
    // later value still wins. A nested value not marked so is dropped once the
    // field is given a value (the user replaced it).
    bool overridden = false;
    bool operator==(const FrontMatterExtra&) const = default;
};

struct FrontMatterSource;  // storage/front_matter_source.h

// The line ends of a note file: those of its first line.
enum class LineEnd : uint8_t { Lf, CrLf };

struct FrontMatter {
    std::vector<std::string> tags;          // file order; each non-empty and trimmed
    std::vector<FrontMatterExtra> extra;    // foreign lines in file order
    std::optional<std::string> title;       // never present and empty
    std::optional<std::string> created;
    std::optional<std::string> updated;
    bool pinned = false;
    bool present = false;                   // the file had a complete block
    NoteColor color = NoteColor::Default;
    // Set by the reader from the file's first line end. A file written on
    // Windows (or checked out with CRLF) is written back with CRLF on every
    // line, the block's and the body's, lines typed since included, so
    // nothing else in it changes.
    LineEnd line_end = LineEnd::Lf;
    // The block as read, for a block the program did not write itself (other
    // tools' comments, blank lines, quoting, order, byte-order mark): a save
    // writes it back byte for byte apart from the entries of the fields that
    // changed. Null for a note without a block or one in the program's own
    // form, which is written in the fixed key order. Shared, never changed.
    std::shared_ptr<const FrontMatterSource> source;
    // The values, not where they were read from: two notes that hold the
    // same fields are equal.
    bool operator==(const FrontMatter& o) const {
        return tags == o.tags && extra == o.extra && title == o.title && created == o.created &&
               updated == o.updated && pinned == o.pinned && present == o.present && color == o.color &&
               line_end == o.line_end;
    }
};

using NoteTime = std::chrono::system_clock::time_point;  // nanoseconds on Linux

struct Note {
    std::filesystem::path path;
    std::string rel_path;                  // relative_key(workspace root, path)
    std::string title;                     // display title, never empty
    FrontMatter front_matter;
    std::string body;                      // text after the block
    std::string body_lower;                // full Unicode lower-case copies, used by
    std::string title_lower;               // search and ordering; recomputed whenever
    std::string rel_path_lower;            // body, title or rel_path change
    // The body's lower case differs from it only in A–Z (most notes): then
    // body_lower stays empty and matching folds those letters in `body`
    // instead, so a workspace is not held in memory twice.
    bool body_folds_ascii = false;
    std::optional<NoteTime> modified;      // file mtime after a read; save time after a save
    uint64_t size = 0;                     // bytes on disk (file length after a read)
    // The file was longer than MAX_NOTE_BYTES and only its start was read:
    // every write of this note is refused so the file is never cut short.
    bool read_only = false;
    // The file is not valid UTF-8: the text shows U+FFFD where its bytes
    // could not be decoded, and writing it back would replace those bytes
    // for good. Read-only (with read_only set) until the user converts it.
    bool invalid_utf8 = false;
    // The file's permission bits deny us writing it (the user made it
    // read-only): read_only is set too, and nothing replaces the file. Taken
    // when the file is read, so a file made writable again is writable at its
    // next opening.
    bool file_read_only = false;
};

// Recomputes body_lower (or body_folds_ascii), title_lower and
// rel_path_lower from their sources.
void refresh_lower_copies(Note& note);
// Sets body_lower and body_folds_ascii for the note's body.
void refresh_body_lower(Note& note);
// The lower-cased body as matching sees it, made whole (for checks and tools;
// the search reads the note's fields without a copy).
std::string lower_body_text(const Note& note);

}  // namespace bw
