#include "ui/widgets/gap_text.h"

#include <algorithm>
#include <cstring>

namespace bw {

namespace {

// Room left after a reallocation: enough for a long burst of typing, small
// next to the text.
constexpr std::size_t MIN_GAP = 4096;

void move_gap(const GapText& t, std::size_t at) {
    char* p = t.buf.data();
    if (at < t.gap_at) {
        const std::size_t n = t.gap_at - at;
        std::memmove(p + at + t.gap_len, p + at, n);
    } else if (at > t.gap_at) {
        const std::size_t n = at - t.gap_at;
        std::memmove(p + t.gap_at, p + t.gap_at + t.gap_len, n);
    }
    t.gap_at = at;
}

// Makes the gap at least `need` bytes long, keeping it where it is.
void grow_gap(GapText& t, std::size_t need) {
    if (t.gap_len >= need) return;
    const std::size_t size = gap_size(t);
    const std::size_t gap = std::max({need, MIN_GAP, size / 8});
    std::string grown;
    grown.resize(size + gap);
    std::memcpy(grown.data(), t.buf.data(), t.gap_at);
    std::memcpy(grown.data() + t.gap_at + gap, t.buf.data() + t.gap_at + t.gap_len, size - t.gap_at);
    t.buf.swap(grown);
    t.gap_len = gap;
}

}  // namespace

void gap_assign(GapText& t, std::string_view text) {
    // The gap is made with the copy made here anyway: made by the first key
    // instead, it would copy the whole text again while the user types (a
    // long note's first key drawn late).
    const std::size_t gap = std::max(MIN_GAP, text.size() / 8);
    std::string buf;
    buf.resize(text.size() + gap);
    std::memcpy(buf.data(), text.data(), text.size());
    t.buf.swap(buf);
    t.gap_at = text.size();
    t.gap_len = gap;
    t.joined_current = false;
    t.joined.clear();
    t.joined.shrink_to_fit();
}

std::size_t gap_size(const GapText& t) { return t.buf.size() - t.gap_len; }

std::string_view gap_view(const GapText& t, std::size_t from, std::size_t count) {
    const std::size_t size = gap_size(t);
    from = std::min(from, size);
    count = std::min(count, size - from);
    // A range that holds the gap gets it moved to whichever end is nearer.
    if (from < t.gap_at && t.gap_at < from + count)
        move_gap(t, t.gap_at - from < from + count - t.gap_at ? from : from + count);
    const std::size_t at = from < t.gap_at ? from : from + t.gap_len;
    return std::string_view(t.buf).substr(at, count);
}

std::string gap_copy(const GapText& t, std::size_t from, std::size_t count) {
    const std::size_t size = gap_size(t);
    from = std::min(from, size);
    count = std::min(count, size - from);
    std::string out;
    out.reserve(count);
    const std::size_t end = from + count;
    if (from < t.gap_at) out.append(t.buf, from, std::min(end, t.gap_at) - from);
    if (end > t.gap_at) {
        const std::size_t start = std::max(from, t.gap_at);
        out.append(t.buf, start + t.gap_len, end - start);
    }
    return out;
}

char gap_byte(const GapText& t, std::size_t at) { return t.buf[at < t.gap_at ? at : at + t.gap_len]; }

void gap_replace(GapText& t, std::size_t from, std::size_t to, std::string_view text) {
    t.joined_current = false;
    // The text may be a view of this buffer (undo and redo keep their own
    // copies, but a caller might not).
    std::string own;
    if (!text.empty() && text.data() >= t.buf.data() && text.data() < t.buf.data() + t.buf.size()) {
        own.assign(text);
        text = own;
    }
    move_gap(t, to);
    // Removing [from, to) is widening the gap backwards over it.
    t.gap_at = from;
    t.gap_len += to - from;
    grow_gap(t, text.size());
    std::memcpy(t.buf.data() + t.gap_at, text.data(), text.size());
    t.gap_at += text.size();
    t.gap_len -= text.size();
}

const std::string& gap_joined(const GapText& t) {
    if (!t.joined_current) {
        const std::size_t size = gap_size(t);
        t.joined.resize(size);
        std::memcpy(t.joined.data(), t.buf.data(), t.gap_at);
        std::memcpy(t.joined.data() + t.gap_at, t.buf.data() + t.gap_at + t.gap_len, size - t.gap_at);
        t.joined_current = true;
    }
    return t.joined;
}

}  // namespace bw
