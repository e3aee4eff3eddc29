#pragma once
// The note editor's text: UTF-8 bytes kept exactly as given (a NUL byte or
// an invalid sequence is never dropped), indexed by paragraph (the text
// between line feeds) so that character positions map to bytes in
// O(log n + paragraph length). Character positions count what
// bw::text::decode_next yields: one per scalar value, one per invalid byte.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/widgets/gap_text.h"
#include "ui/widgets/prefix_sums.h"
#include "ui/widgets/text_counts.h"

namespace bw {

struct EditorDocument {
    GapText bytes;
    std::vector<std::uint32_t> para_bytes;  // per paragraph, its line feed excluded
    std::vector<std::uint32_t> para_chars;
    PrefixSums byte_sums;  // para_bytes + 1 (the line feed)
    PrefixSums char_sums;  // para_chars + 1
    // Of the whole text, kept up to date by every edit from the paragraphs it
    // touched, so a status line never has to count a long note again.
    TextCounts counts;
    // What changed since a reader last took the edits (document_take_edits):
    // the bytes unchanged at each end, narrowed by every edit, so a reader
    // keeping its own copy of the text copies only the changed middle.
    std::size_t same_front = 0, same_back = 0;
    std::size_t size_when_taken = 0;
    bool reloaded = true;  // replaced as a whole since then
};

// Where a character position falls: paragraph and character offset in it.
struct TextPos {
    std::size_t para = 0;
    std::size_t offset = 0;
};

// What an edit did to the paragraph list: paragraphs [first, first+removed)
// were replaced by [first, first+inserted). Layout caches splice alike.
struct DocumentChange {
    std::size_t first = 0;
    std::size_t removed = 0;
    std::size_t inserted = 0;
};

// Characters of one UTF-8 (or not quite UTF-8) byte run.
std::size_t count_chars(std::string_view bytes);
// Byte offset of the char_index-th character of a run (clamped to its size).
std::size_t byte_offset_of_char(std::string_view bytes, std::size_t char_index);

void document_assign(EditorDocument& doc, std::string_view text);
std::size_t document_chars(const EditorDocument& doc);
std::size_t document_bytes(const EditorDocument& doc);
// Whether the text's last byte is a line feed.
bool document_ends_with_line_feed(const EditorDocument& doc);
// The whole text in one string: a copy made once after each change.
const std::string& document_text(const EditorDocument& doc);
// Bytes [from, from + count) (clamped).
std::string document_byte_slice(const EditorDocument& doc, std::size_t from, std::size_t count);
std::size_t document_paragraphs(const EditorDocument& doc);
std::size_t paragraph_char_start(const EditorDocument& doc, std::size_t para);
std::size_t paragraph_byte_start(const EditorDocument& doc, std::size_t para);
std::string_view paragraph_text(const EditorDocument& doc, std::size_t para);

TextPos document_locate(const EditorDocument& doc, std::size_t char_index);  // clamps
std::size_t document_char_index(const EditorDocument& doc, TextPos pos);
std::size_t document_byte_of(const EditorDocument& doc, std::size_t char_index);
// Character index of the character that holds byte (a byte inside a
// sequence counts as that sequence's start).
std::size_t document_char_of_byte(const EditorDocument& doc, std::size_t byte);
std::string document_slice(const EditorDocument& doc, std::size_t from, std::size_t to);

// The edits since the last call: bytes [front, before - back) of the text as
// it was then became [front, size - back) of the text now. `reloaded`: the
// text was replaced as a whole (the reader starts again from the text).
struct DocumentEdits {
    bool reloaded = false;
    bool changed = false;
    std::size_t front = 0, back = 0;
    std::size_t before = 0;
};
DocumentEdits document_take_edits(EditorDocument& doc);

// Replaces characters [from, to) (clamped, swapped when reversed) by text.
DocumentChange document_replace(EditorDocument& doc, std::size_t from, std::size_t to, std::string_view text);
// The same by byte offsets. Removing a character can join the invalid bytes
// around it into one character, so only byte offsets taken before an edit
// still address the same text after it (what undo and redo need).
DocumentChange document_replace_bytes(EditorDocument& doc, std::size_t from, std::size_t to, std::string_view text);

}  // namespace bw
