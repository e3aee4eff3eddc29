#include "markdown/md_text.h"

#include "i18n/unicode.h"

namespace bw::md {

std::size_t leading_whitespace_bytes(std::string_view s) {
    std::size_t pos = 0;
    while (pos < s.size()) {
        unsigned char b = static_cast<unsigned char>(s[pos]);
        if (b < 0x80) {
            if (!is_whitespace(b)) break;
            ++pos;
            continue;
        }
        std::size_t next = pos;
        char32_t c = text::decode_next(s, next);
        if (!is_whitespace(c)) break;
        pos = next;
    }
    return pos;
}

std::size_t trailing_whitespace_bytes(std::string_view s) {
    std::size_t end = s.size();
    while (end > 0) {
        unsigned char b = static_cast<unsigned char>(s[end - 1]);
        if (b < 0x80) {
            if (!is_whitespace(b)) break;
            --end;
            continue;
        }
        // Step back to the lead byte of the last character (at most 4 bytes).
        std::size_t start = end - 1;
        while (start > 0 && end - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
        std::size_t pos = start;
        char32_t c = text::decode_next(s, pos);
        if (pos != end || !is_whitespace(c)) break;
        end = start;
    }
    return s.size() - end;
}

namespace {
bool is_valid_fast(std::string_view s) {
    std::size_t i = 0, n = s.size();
    while (i < n) {
        // Skip ASCII eight bytes at a time.
        while (i + 8 <= n) {
            std::uint64_t w;
            __builtin_memcpy(&w, s.data() + i, 8);
            if (w & 0x8080808080808080ULL) break;
            i += 8;
        }
        if (i >= n) break;
        unsigned char b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        std::size_t pos = i;
        char32_t c = text::decode_next(s, pos);
        if (c == text::REPLACEMENT_CHARACTER && !(pos - i == 3 && s.substr(i, 3) == "\xEF\xBF\xBD")) return false;
        i = pos;
    }
    return true;
}
}  // namespace

namespace {
thread_local ParseWork* work_meter = nullptr;
}
ParseWork* current_work() { return work_meter; }
void set_current_work(ParseWork* work) { work_meter = work; }

std::string_view valid_utf8(std::string_view s, std::string& storage) {
    if (is_valid_fast(s)) return s;
    storage = text::decode_utf8_lossy(s);
    return storage;
}

}  // namespace bw::md
