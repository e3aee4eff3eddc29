/*
 * Stores a note as a gap buffer of bytes plus byte and character counts for each paragraph, with
 * prefix sums over both. A position is converted by finding its paragraph in the sums and then
 * decoding inside that paragraph alone. document_assign builds this state from a whole text;
 * document_replace turns characters into byte offsets and passes them to document_replace_bytes,
 * which edits the buffer, splits the touched paragraphs again and brings sums and counts up to
 * date. That edit also narrows the unchanged ends that document_take_edits later reports and
 * resets.
 */
#include "ui/widgets/editor_document.h"

#include <algorithm>
#include <cstring>

#include "i18n/unicode.h"

namespace bw {

std::size_t count_chars(std::string_view bytes) {
    // Fast path for ASCII runs; the decoder handles everything else so that
    // invalid bytes count exactly as decode_next consumes them.
    std::size_t n = 0;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        if (static_cast<unsigned char>(bytes[pos]) < 0x80) {
            ++pos;
        } else {
            text::decode_next(bytes, pos);
        }
        ++n;
    }
    return n;
}

// Walks from the front, since character widths vary: in "aéb", index 2 steps over one byte and
// then two, giving offset 3.
std::size_t byte_offset_of_char(std::string_view bytes, std::size_t char_index) {
    std::size_t pos = 0;
    for (std::size_t i = 0; i < char_index && pos < bytes.size(); ++i) {
        if (static_cast<unsigned char>(bytes[pos]) < 0x80) {
            ++pos;
        } else {
            text::decode_next(bytes, pos);
        }
    }
    return pos;
}

namespace {

// The last paragraph also gets the extra one, though no line feed follows it. For "ab\nc" the
// entries are 3 and 2, so paragraph 1 starts at 3 and the total is 5, one more than the text's
// size.
void rebuild_sums(EditorDocument& doc) {
    prefix_sums_assign(doc.byte_sums, doc.para_bytes.size(), [&](std::size_t i) { return doc.para_bytes[i] + 1; });
    prefix_sums_assign(doc.char_sums, doc.para_chars.size(), [&](std::size_t i) { return doc.para_chars[i] + 1; });
}

// Splits bytes at line feeds into paragraph sizes (always at least one).
void split_paragraphs(std::string_view bytes, std::vector<std::uint32_t>& out_bytes,
                      std::vector<std::uint32_t>& out_chars) {
    std::size_t start = 0;
    while (true) {
        const void* hit = std::memchr(bytes.data() + start, '\n', bytes.size() - start);
        std::size_t end = hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - bytes.data()) : bytes.size();
        std::string_view para = bytes.substr(start, end - start);
        out_bytes.push_back(static_cast<std::uint32_t>(para.size()));
        out_chars.push_back(static_cast<std::uint32_t>(count_chars(para)));
        // The test comes after the push, so a text ending in a line feed gets a final empty
        // paragraph: "a\n" gives sizes 1 and 0, and an empty text gives a single 0.
        if (!hit) break;
        start = end + 1;
    }
}

}  // namespace

void document_assign(EditorDocument& doc, std::string_view text) {
    gap_assign(doc.bytes, text);
    doc.para_bytes.clear();
    doc.para_chars.clear();
    split_paragraphs(text, doc.para_bytes, doc.para_chars);
    rebuild_sums(doc);
    doc.counts = count_text(text);
    // same_front and same_back keep their old values here; a reader has to check this flag before
    // it uses the unchanged ends.
    doc.reloaded = true;
}

DocumentEdits document_take_edits(EditorDocument& doc) {
    const std::size_t size = document_bytes(doc);
    DocumentEdits e;
    e.reloaded = doc.reloaded;
    e.before = doc.size_when_taken;
    e.front = std::min({doc.same_front, size, e.before});
    // Clamping back by what front left keeps the two ends from overlapping. With no edit, both
    // fields still hold the full size, so back becomes 0 and nothing counts as changed. Inserting
    // one byte at offset 3 of a six-byte text gives front 3 and back 3, with size 7 against before
    // 6.
    e.back = std::min({doc.same_back, size - e.front, e.before - e.front});
    e.changed = e.reloaded || e.front + e.back != size || e.front + e.back != e.before;
    doc.reloaded = false;
    doc.size_when_taken = size;
    // The full size is the neutral start for the minimums taken in document_replace_bytes: the
    // next edit sets both ends by itself.
    doc.same_front = doc.same_back = size;
    return e;
}

bool document_ends_with_line_feed(const EditorDocument& doc) {
    const std::size_t size = document_bytes(doc);
    return size > 0 && gap_byte(doc.bytes, size - 1) == '\n';
}

std::size_t document_chars(const EditorDocument& doc) {
    // Takes off the line feed counted for the last paragraph. This needs at least one paragraph,
    // which document_assign provides even for an empty text, where the total is 1 and the result
    // 0.
    return static_cast<std::size_t>(prefix_sums_total(doc.char_sums)) - 1;
}

std::size_t document_bytes(const EditorDocument& doc) { return gap_size(doc.bytes); }

const std::string& document_text(const EditorDocument& doc) { return gap_joined(doc.bytes); }

std::string document_byte_slice(const EditorDocument& doc, std::size_t from, std::size_t count) {
    return gap_copy(doc.bytes, from, count);
}

std::size_t document_paragraphs(const EditorDocument& doc) { return doc.para_bytes.size(); }

std::size_t paragraph_char_start(const EditorDocument& doc, std::size_t para) {
    return static_cast<std::size_t>(prefix_sums_before(doc.char_sums, para));
}

std::size_t paragraph_byte_start(const EditorDocument& doc, std::size_t para) {
    return static_cast<std::size_t>(prefix_sums_before(doc.byte_sums, para));
}

std::string_view paragraph_text(const EditorDocument& doc, std::size_t para) {
    return gap_view(doc.bytes, paragraph_byte_start(doc, para), doc.para_bytes[para]);
}

TextPos document_locate(const EditorDocument& doc, std::size_t char_index) {
    std::size_t total = document_chars(doc);
    if (char_index > total) char_index = total;
    // A line feed's own position belongs to the paragraph it ends. In "ab\nc", index 2 is
    // paragraph 0, offset 2, and index 3 is paragraph 1, offset 0. The extra one in the last sum
    // lets the end of the text be found too.
    std::size_t para = prefix_sums_find(doc.char_sums, static_cast<std::int64_t>(char_index));
    return {para, char_index - paragraph_char_start(doc, para)};
}

std::size_t document_char_index(const EditorDocument& doc, TextPos pos) {
    if (pos.para >= doc.para_chars.size()) return document_chars(doc);
    // Clamping the offset keeps the position from running over the line feed into the next
    // paragraph.
    return paragraph_char_start(doc, pos.para) + std::min<std::size_t>(pos.offset, doc.para_chars[pos.para]);
}

std::size_t document_byte_of(const EditorDocument& doc, std::size_t char_index) {
    TextPos pos = document_locate(doc, char_index);
    return paragraph_byte_start(doc, pos.para) + byte_offset_of_char(paragraph_text(doc, pos.para), pos.offset);
}

std::size_t document_char_of_byte(const EditorDocument& doc, std::size_t byte) {
    if (byte >= document_bytes(doc)) return document_chars(doc);
    std::size_t para = prefix_sums_find(doc.byte_sums, static_cast<std::int64_t>(byte));
    std::size_t start = paragraph_byte_start(doc, para);
    std::string_view text = paragraph_text(doc, para);
    std::size_t pos = 0;
    std::size_t chars = 0;
    while (pos < text.size()) {
        std::size_t next = pos;
        text::decode_next(text, next);
        // Stops at the character whose end lies beyond the byte. In "aé", byte 2 is inside é,
        // which ends at 3, so the result is 1. For a line feed's byte the loop runs out of text
        // and the count is the paragraph's length, which is the line feed's index.
        if (start + next > byte) break;
        pos = next;
        ++chars;
    }
    return paragraph_char_start(doc, para) + chars;
}

std::string document_slice(const EditorDocument& doc, std::size_t from, std::size_t to) {
    if (to < from) std::swap(from, to);
    std::size_t b0 = document_byte_of(doc, from);
    std::size_t b1 = document_byte_of(doc, to);
    return gap_copy(doc.bytes, b0, b1 - b0);
}

DocumentChange document_replace(EditorDocument& doc, std::size_t from, std::size_t to, std::string_view text) {
    if (to < from) std::swap(from, to);
    return document_replace_bytes(doc, document_byte_of(doc, from), document_byte_of(doc, to), text);
}

DocumentChange document_replace_bytes(EditorDocument& doc, std::size_t b0, std::size_t b1, std::string_view text) {
    if (b1 < b0) std::swap(b0, b1);
    b0 = std::min(b0, document_bytes(doc));
    b1 = std::min(b1, document_bytes(doc));
    const std::size_t first = prefix_sums_find(doc.byte_sums, static_cast<std::int64_t>(b0));
    // An end just after a line feed falls in the next paragraph, so removing the line feed of
    // "ab\nc" (bytes 2 to 3) takes in paragraphs 0 and 1, which then join into one.
    const std::size_t last = prefix_sums_find(doc.byte_sums, static_cast<std::int64_t>(b1));
    std::size_t region_start = paragraph_byte_start(doc, first);
    std::size_t region_end = paragraph_byte_start(doc, last) + doc.para_bytes[last];
    // The region is whole paragraphs without the line feed after the last:
    // its counts are swapped for those of what replaces it.
    doc.counts -= count_text(gap_view(doc.bytes, region_start, region_end - region_start));

    // Both ends are measured before the buffer changes, because b1 and the size compared with it
    // are offsets in the old text.
    doc.same_front = std::min(doc.same_front, b0);
    doc.same_back = std::min(doc.same_back, document_bytes(doc) - b1);
    gap_replace(doc.bytes, b0, b1, text);
    // The region keeps its start and only its end moves: removing the line feed of "ab\nc" takes
    // it from 4 to 3.
    region_end = region_end - (b1 - b0) + text.size();
    doc.counts += count_text(gap_view(doc.bytes, region_start, region_end - region_start));

    std::vector<std::uint32_t> new_bytes;
    std::vector<std::uint32_t> new_chars;
    split_paragraphs(gap_view(doc.bytes, region_start, region_end - region_start), new_bytes, new_chars);

    DocumentChange change{first, last - first + 1, new_bytes.size()};
    // With an equal number of paragraphs no index shifts, so typing within a line updates just the
    // touched entries of the sums.
    if (change.removed == change.inserted) {
        for (std::size_t i = 0; i < change.inserted; ++i) {
            std::size_t p = change.first + i;
            doc.para_bytes[p] = new_bytes[i];
            doc.para_chars[p] = new_chars[i];
            prefix_sums_set(doc.byte_sums, p, new_bytes[i] + 1);
            prefix_sums_set(doc.char_sums, p, new_chars[i] + 1);
        }
        return change;
    }
    auto splice = [&](std::vector<std::uint32_t>& v, const std::vector<std::uint32_t>& with) {
        v.erase(v.begin() + static_cast<std::ptrdiff_t>(change.first),
                v.begin() + static_cast<std::ptrdiff_t>(change.first + change.removed));
        v.insert(v.begin() + static_cast<std::ptrdiff_t>(change.first), with.begin(), with.end());
    };
    splice(doc.para_bytes, new_bytes);
    splice(doc.para_chars, new_chars);
    // Later paragraphs have new indices now, so the sums are built again from the spliced sizes,
    // at a cost that grows with the number of paragraphs.
    rebuild_sums(doc);
    return change;
}

}  // namespace bw
