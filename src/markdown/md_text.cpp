#include "markdown/md_text.h"

#include "i18n/unicode.h"

namespace bw::md {

namespace {
bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Strict UTF-8 check (no overlong forms, surrogates or values past U+10FFFF),
// inline over the bytes: every note is checked on every parse.
bool is_valid_fast(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    std::size_t i = 0, n = s.size();
    while (i < n) {
        unsigned char b = p[i];
        if (b < 0x80) {
            // ASCII: sixteen bytes at a time, then the rest of the run.
            ++i;
            while (i + 16 <= n) {
                std::uint64_t w[2];
                __builtin_memcpy(w, p + i, 16);
                if ((w[0] | w[1]) & 0x8080808080808080ULL) break;
                i += 16;
            }
            while (i < n && p[i] < 0x80) ++i;
        } else if (b >= 0xC2 && b <= 0xDF) {
            if (i + 1 >= n || !is_continuation(p[i + 1])) return false;
            i += 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            if (i + 2 >= n) return false;
            unsigned char lo = b == 0xE0 ? 0xA0 : 0x80, hi = b == 0xED ? 0x9F : 0xBF;
            if (p[i + 1] < lo || p[i + 1] > hi || !is_continuation(p[i + 2])) return false;
            i += 3;
        } else if (b >= 0xF0 && b <= 0xF4) {
            if (i + 3 >= n) return false;
            unsigned char lo = b == 0xF0 ? 0x90 : 0x80, hi = b == 0xF4 ? 0x8F : 0xBF;
            if (p[i + 1] < lo || p[i + 1] > hi || !is_continuation(p[i + 2]) || !is_continuation(p[i + 3]))
                return false;
            i += 4;
        } else {
            return false;
        }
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
