#include "markdown/inline_lexer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <limits>
#include <type_traits>

#include "i18n/unicode.h"
#include "markdown/block_parser.h"
#include "markdown/md_text.h"

namespace bw {

namespace {

void spend(std::uint64_t& budget, std::uint64_t cost) { budget = cost >= budget ? 0 : budget - cost; }

// The lexer runs over decoded characters (char32_t), or directly over the
// bytes of an all-ASCII text (char), where bytes and characters coincide.
std::size_t utf8_size(std::string_view chars) { return chars.size(); }
std::size_t utf8_size(std::u32string_view chars) {
    std::size_t bytes = 0;
    for (char32_t c : chars) bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    return bytes;
}

// The UTF-8 text the running char32_t lexing decoded, with the byte offset of
// each character (and one past the last), when they encode back to exactly
// those bytes.
struct Utf8Source {
    const char32_t* chars;
    std::size_t count;
    const char* bytes;
    const std::uint32_t* starts;
};
thread_local const Utf8Source* utf8_source = nullptr;

void append_chars(std::string& out, std::string_view chars) { out.append(chars); }
// Copies the characters' own bytes where they come from the decoded text;
// otherwise sizes the output once and encodes in place. The characters come
// from decode_next, so they are scalar values (U+FFFD stands in for anything
// invalid).
void append_chars(std::string& out, std::u32string_view chars) {
    if (const Utf8Source* src = utf8_source) {
        const auto first = reinterpret_cast<std::uintptr_t>(src->chars);
        const auto at = reinterpret_cast<std::uintptr_t>(chars.data());
        if (at >= first && at + chars.size() * sizeof(char32_t) <= first + src->count * sizeof(char32_t)) {
            const std::size_t a = chars.data() - src->chars, b = a + chars.size();
            out.append(src->bytes + src->starts[a], src->starts[b] - src->starts[a]);
            return;
        }
    }
    const std::size_t bytes = utf8_size(chars);
    std::size_t at = out.size();
    out.resize(at + bytes);
    char* p = out.data() + at;
    for (char32_t c : chars) {
        if (c < 0x80) {
            *p++ = static_cast<char>(c);
        } else if (c < 0x800) {
            *p++ = static_cast<char>(0xC0 | (c >> 6));
            *p++ = static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *p++ = static_cast<char>(0xE0 | (c >> 12));
            *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *p++ = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            *p++ = static_cast<char>(0xF0 | (c >> 18));
            *p++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *p++ = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
}
void append_char(std::string& out, char c) { out.push_back(c); }
void append_char(std::string& out, char32_t c) { text::append_utf8(out, c); }

void assign_chars(std::string& out, std::string_view chars) { out.assign(chars); }
void assign_chars(std::string& out, std::u32string_view chars) {
    out.clear();
    append_chars(out, chars);
}

template <class C>
std::basic_string_view<C> trim_chars(std::basic_string_view<C> s) {
    std::size_t b = 0, e = s.size();
    while (b < e && md::is_whitespace(static_cast<char32_t>(static_cast<std::make_unsigned_t<C>>(s[b])))) ++b;
    while (e > b && md::is_whitespace(static_cast<char32_t>(static_cast<std::make_unsigned_t<C>>(s[e - 1])))) --e;
    return s.substr(b, e - b);
}

template <class C>
char32_t at(std::basic_string_view<C> s, std::size_t i) {
    return static_cast<char32_t>(static_cast<std::make_unsigned_t<C>>(s[i]));
}

bool is_ascii(std::string_view s) {
    std::size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        std::uint64_t w;
        __builtin_memcpy(&w, s.data() + i, 8);
        if (w & 0x8080808080808080ULL) return false;
    }
    for (; i < s.size(); ++i)
        if (static_cast<unsigned char>(s[i]) >= 0x80) return false;
    return true;
}

template <class C>
std::optional<std::size_t> find_closing_in(std::basic_string_view<C> s, std::size_t start,
                                           std::basic_string_view<C> delim, std::uint64_t& budget) {
    const std::size_t n = delim.size();
    if (start >= s.size() || n == 0 || start + n > s.size() || budget == 0) return std::nullopt;
    std::size_t p = start;
    while (p + n <= s.size() && budget > 0) {
        --budget;
        if (s[p] == C('\\')) {
            p += 2;
            continue;
        }
        if (s[p] == delim[0] && s.substr(p, n) == delim) return p;
        ++p;
    }
    return std::nullopt;
}

template <class C>
struct LinkParts {
    std::basic_string_view<C> label;
    std::basic_string_view<C> destination;
    std::size_t next = 0;
};

template <class C>
std::optional<LinkParts<C>> parse_link_in(std::basic_string_view<C> s, std::size_t start, std::uint64_t& budget) {
    if (budget == 0 || start >= s.size() || s[start] != C('[')) return std::nullopt;
    // Scans a bracketed run from `open`; returns the position of its closer.
    auto scan = [&](std::size_t open, C opener, C closer) -> std::optional<std::size_t> {
        std::size_t count = 0;
        for (std::size_t p = open; p < s.size(); ++p) {
            if (budget == 0) return std::nullopt;
            --budget;
            C c = s[p];
            if (c == opener) {
                ++count;
            } else if (c == C('\\')) {
                ++p;
            } else if (c == closer) {
                if (count == 1) return p;
                --count;
            }
        }
        return std::nullopt;
    };
    auto label_end = scan(start, C('['), C(']'));
    if (!label_end) return std::nullopt;
    std::size_t open = *label_end + 1;
    if (open >= s.size() || s[open] != C('(')) return std::nullopt;
    auto dest_end = scan(open, C('('), C(')'));
    if (!dest_end) return std::nullopt;
    LinkParts<C> link;
    link.label = s.substr(start + 1, *label_end - start - 1);
    std::basic_string_view<C> dest = s.substr(open + 1, *dest_end - open - 1);
    for (std::size_t k = 0; k + 1 < dest.size(); ++k)
        if (dest[k] == C(' ') && dest[k + 1] == C('"')) {
            dest = dest.substr(0, k);
            break;
        }
    link.destination = trim_chars(dest);
    link.next = *dest_end + 1;
    return link;
}

bool is_word_char(char32_t c) {
    if (c < 0x80) return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || c == '_';
    return text::is_alphanumeric(c);
}

// Characters that may start a rule; "h" and "H" may start a bare address.
constexpr std::array<bool, 128> RULE_START = [] {
    std::array<bool, 128> t{};
    for (unsigned char c : {'\\', '`', '*', '_', '~', '=', '[', '!', '<', 'h', 'H'}) t[c] = true;
    return t;
}();
inline bool is_plain(char32_t c) { return c >= 128 || !RULE_START[c]; }

template <class C>
bool starts_web_address(std::basic_string_view<C> rest) {
    return md::starts_with_ascii_ci(rest, "http://") || md::starts_with_ascii_ci(rest, "https://");
}

// Skips sixteen bytes at a time past bytes that cannot start a rule: none of
// the rule characters and no "h" followed by "t" (any case), which every web
// address begins with. Returns where the exact, byte-wise test must go on.
std::size_t next_rule_candidate(std::string_view s, std::size_t i) {
    using Bytes = unsigned char __attribute__((vector_size(16)));
    for (; i + 17 <= s.size(); i += 16) {
        Bytes b, next;
        __builtin_memcpy(&b, s.data() + i, 16);
        __builtin_memcpy(&next, s.data() + i + 1, 16);
        const Bytes hit = (b == '\\') | (b == '`') | (b == '*') | (b == '_') | (b == '~') | (b == '=') | (b == '[') |
                          (b == '!') | (b == '<') | (((b | 0x20) == 'h') & ((next | 0x20) == 't'));
        std::uint64_t halves[2];
        __builtin_memcpy(halves, &hit, 16);
        if (halves[0] | halves[1]) break;
    }
    return i;
}

template <class C>
std::vector<Span> lex_in(std::basic_string_view<C> chars, std::size_t depth, std::uint64_t& budget);

// Spans being gathered by the lexer calls running on this thread, innermost
// on top; it keeps its capacity, so a line's spans never regrow a vector.
thread_local std::vector<Span> span_stack;
constexpr std::size_t MAX_KEPT_SPANS = 1024;

template <class C>
class Lexer {
    using View = std::basic_string_view<C>;

public:
    Lexer(View s, std::size_t depth, std::uint64_t& budget) : s_(s), depth_(depth), budget_(budget) {}

    std::vector<Span> run() {
        const std::size_t n = s_.size();
        std::size_t i = 0;
        while (i < n) {
            if (budget_ == 0) {
                plain(i, n);
                break;
            }
            if (plain_at(i)) {
                // A run of characters no rule can start at goes in one step.
                const std::size_t j = end_of_plain(i + 1);
                plain(i, j);
                i = j;
                continue;
            }
            std::size_t next = try_rule(i);
            if (next == 0) next = try_bare_address(i);
            if (next == 0) {
                plain(i, i + 1);
                next = i + 1;
            }
            i = next;
        }
        flush();
        // The spans of this call sit on top of the shared stack (nested calls
        // have taken theirs off already): one allocation of the exact size.
        std::vector<Span> out;
        out.reserve(stack_.size() - base_);
        std::move(stack_.begin() + static_cast<std::ptrdiff_t>(base_), stack_.end(), std::back_inserter(out));
        stack_.resize(base_);
        // A line of thousands of spans must not keep its stack for the life
        // of the thread.
        if (base_ == 0 && stack_.capacity() > MAX_KEPT_SPANS) stack_ = std::vector<Span>();
        return out;
    }

private:
    // No rule starts at `i`: an "h" counts only where a web address begins.
    bool plain_at(std::size_t i) const {
        const char32_t c = at(s_, i);
        if (is_plain(c)) return true;
        return (c == 'h' || c == 'H') && !starts_web_address(s_.substr(i));
    }

    // The first position at or after `j` where a rule may start, or the end.
    std::size_t end_of_plain(std::size_t j) const {
        const std::size_t n = s_.size();
        while (true) {
            if constexpr (std::is_same_v<C, char>) j = next_rule_candidate(s_, j);
            const std::size_t stop = std::min(n, j + 16);
            while (j < stop && plain_at(j)) ++j;
            if (j < stop || j >= n) return j;
        }
    }

    void flush() {
        if (copied_) {
            stack_.emplace_back().text = std::move(buffer_);
            buffer_.clear();
            copied_ = false;
        } else if (run_end_ > run_start_) {
            assign_chars(stack_.emplace_back().text, s_.substr(run_start_, run_end_ - run_start_));
        }
        run_start_ = run_end_ = 0;
    }
    // A new span on top of the stack, built in place. The reference holds
    // only until the next nested call, which may grow the stack.
    Span& push(SpanKind kind) {
        flush();
        Span& span = stack_.emplace_back();
        span.kind = kind;
        return span;
    }
    std::vector<Span> nested(std::size_t from, std::size_t to) {
        return lex_in(s_.substr(from, to - from), depth_ + 1, budget_);
    }

    // Returns the position after the span, or 0 when the rule fails (a rule
    // never ends at position 0, since it consumes at least one character).
    std::size_t try_rule(std::size_t i) {
        const std::size_t n = s_.size();
        switch (at(s_, i)) {
            case '\\':
                if (i + 1 >= n) return 0;
                to_buffer();
                append_char(buffer_, s_[i + 1]);
                return i + 2;
            case '`': {
                std::size_t r = 0;
                while (i + r < n && s_[i + r] == '`') ++r;
                spend(budget_, r);
                auto j = find_closing_in(s_, i + r, s_.substr(i, r), budget_);  // the same run of backticks
                if (!j) return 0;
                assign_chars(push(SpanKind::Code).text, trim_chars(s_.substr(i + r, *j - (i + r))));
                return *j + r;
            }
            case '*': {
                if (i + 1 < n && s_[i + 1] == '*') {
                    bool triple = i + 2 < n && s_[i + 2] == '*';
                    std::size_t len = triple ? 3 : 2;
                    static constexpr C three[] = {C('*'), C('*'), C('*')};
                    auto j = find_closing_in(s_, i + len, View(three, len), budget_);
                    if (j) {
                        std::vector<Span> inner = nested(i + len, *j);
                        Span& strong = push(SpanKind::Strong);
                        if (triple) {
                            Span& em = strong.children.emplace_back();
                            em.kind = SpanKind::Em;
                            em.children = std::move(inner);
                        } else {
                            strong.children = std::move(inner);
                        }
                        return *j + len;
                    }
                }
                return single_emphasis(i, U'*');
            }
            case '_':
                if (i > 0 && is_word_char(at(s_, i - 1))) return 0;
                return single_emphasis(i, U'_');
            case '~':
                return double_delimited(i, C('~'), SpanKind::Del);
            case '=':
                return double_delimited(i, C('='), SpanKind::Mark);
            case '[': {
                auto link = parse_link_in(s_, i, budget_);
                if (!link) return 0;
                std::size_t label_start = i + 1;
                std::vector<Span> label = nested(label_start, label_start + link->label.size());
                Span& span = push(SpanKind::Link);
                span.children = std::move(label);
                assign_chars(span.url, link->destination);
                return link->next;
            }
            case '!': {
                if (i + 1 >= n || s_[i + 1] != '[') return 0;
                auto link = parse_link_in(s_, i + 1, budget_);
                if (!link) return 0;
                Span& image = push(SpanKind::Image);
                assign_chars(image.text, link->label);
                assign_chars(image.url, link->destination);
                return link->next;
            }
            case '<': {
                if (!starts_web_address(s_.substr(i + 1))) return 0;
                static constexpr C gt[] = {C('>')};
                auto j = find_closing_in(s_, i + 1, View(gt, 1), budget_);
                if (!j) return 0;
                Span& link = push(SpanKind::Link);
                assign_chars(link.url, s_.substr(i + 1, *j - (i + 1)));
                link.children.emplace_back().text = link.url;
                return *j + 1;
            }
            default:
                return 0;
        }
    }

    std::size_t single_emphasis(std::size_t i, char32_t d) {
        if (i + 1 >= s_.size() || md::is_whitespace(at(s_, i + 1))) return 0;
        C delim[1] = {static_cast<C>(d)};
        auto j = find_closing_in(s_, i + 1, View(delim, 1), budget_);
        if (!j || *j <= i + 1 || md::is_whitespace(at(s_, *j - 1))) return 0;
        std::vector<Span> inner = nested(i + 1, *j);
        push(SpanKind::Em).children = std::move(inner);
        return *j + 1;
    }

    std::size_t double_delimited(std::size_t i, C d, SpanKind kind) {
        if (i + 1 >= s_.size() || s_[i + 1] != d) return 0;
        C delim[2] = {d, d};
        auto j = find_closing_in(s_, i + 2, View(delim, 2), budget_);
        if (!j) return 0;
        std::vector<Span> inner = nested(i + 2, *j);
        push(kind).children = std::move(inner);
        return *j + 2;
    }

    std::size_t try_bare_address(std::size_t i) {
        if (!starts_web_address(s_.substr(i))) return 0;
        std::size_t end = i;
        while (end < s_.size()) {
            char32_t c = at(s_, end);
            if (md::is_whitespace(c) || c == ')' || c == '>' || c == U'\u300D') break;
            ++end;
        }
        spend(budget_, end - i);
        while (end > i) {
            char32_t c = at(s_, end - 1);
            if (c != ',' && c != '.' && c != U'\u3001' && c != U'\u3002') break;
            --end;
        }
        const View url = s_.substr(i, end - i);
        if (utf8_size(url) <= 8) return 0;
        Span& link = push(SpanKind::Link);
        assign_chars(link.url, url);
        link.children.emplace_back().text = link.url;
        return end;
    }

    View s_;
    std::size_t depth_;
    std::uint64_t& budget_;
    // Pending plain text: while it is one slice of the source it is kept as
    // the range [run_start_, run_end_) and copied once; an escape breaks the
    // slice and moves it into buffer_.
    void plain(std::size_t from, std::size_t to) {
        if (!copied_) {
            if (run_end_ == run_start_) {
                run_start_ = from;
                run_end_ = to;
                return;
            }
            if (run_end_ == from) {
                run_end_ = to;
                return;
            }
            to_buffer();
        }
        append_chars(buffer_, s_.substr(from, to - from));
    }
    void to_buffer() {
        if (copied_) return;
        append_chars(buffer_, s_.substr(run_start_, run_end_ - run_start_));
        copied_ = true;
    }

    std::size_t run_start_ = 0, run_end_ = 0;
    bool copied_ = false;
    std::string buffer_;
    std::vector<Span>& stack_ = span_stack;
    const std::size_t base_ = stack_.size();
};

}  // namespace

std::uint64_t inline_budget(std::string_view text) {
    constexpr std::uint64_t MAX = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t bytes = text.size();
    std::uint64_t scaled = bytes > MAX / 24 ? MAX : bytes * 24;
    return scaled < 4096 ? 4096 : scaled;
}

namespace {
template <class C>
std::vector<Span> lex_in(std::basic_string_view<C> chars, std::size_t depth, std::uint64_t& budget) {
    if (depth >= MAX_MARKDOWN_DEPTH || budget == 0) {
        std::vector<Span> out;
        if (!chars.empty()) assign_chars(out.emplace_back().text, chars);
        return out;
    }
    if (ParseWork* w = md::current_work()) w->max_inline_depth = std::max(w->max_inline_depth, depth);
    spend(budget, chars.size());
    return Lexer<C>(chars, depth, budget).run();
}
}  // namespace

std::vector<Span> lex_inline_chars(std::u32string_view chars, std::size_t depth, std::uint64_t& budget) {
    return lex_in(chars, depth, budget);
}

std::vector<Span> lex_inline(std::string_view text, std::size_t depth, std::uint64_t& budget) {
    if (is_ascii(text)) return lex_in(text, depth, budget);
    // One decoded copy per call from outside; nested calls work on views of
    // it. The buffer is reused: this runs for every line of every frame.
    thread_local std::u32string chars;
    thread_local std::vector<std::uint32_t> starts;
    const std::size_t n = text.size();
    chars.resize(n);  // never more characters than bytes
    // Where each character starts in `text`, while every character encodes
    // back to exactly its own bytes: spans then copy bytes, not re-encode.
    bool exact = n < std::numeric_limits<std::uint32_t>::max();
    if (exact) starts.resize(n + 1);
    std::size_t count = 0;
    const auto* b = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t pos = 0; pos < n;) {
        if (exact) starts[count] = static_cast<std::uint32_t>(pos);
        // Inline fast paths for ASCII and well-formed two- and three-byte
        // characters (Latin, Arabic, Japanese…); anything else is checked
        // by decode_next.
        unsigned char c = b[pos];
        if (c < 0x80) {
            chars[count++] = c;
            ++pos;
        } else if (c >= 0xC2 && c <= 0xDF && pos + 1 < n && (b[pos + 1] & 0xC0) == 0x80) {
            chars[count++] = (char32_t(c & 0x1F) << 6) | (b[pos + 1] & 0x3F);
            pos += 2;
        } else if (c >= 0xE1 && c <= 0xEC && pos + 2 < n && (b[pos + 1] & 0xC0) == 0x80 &&
                   (b[pos + 2] & 0xC0) == 0x80) {
            chars[count++] = (char32_t(c & 0x0F) << 12) | (char32_t(b[pos + 1] & 0x3F) << 6) | (b[pos + 2] & 0x3F);
            pos += 3;
        } else {
            const std::size_t from = pos;
            const char32_t decoded = text::decode_next(text, pos);
            chars[count++] = decoded;
            if (exact) {
                // Invalid bytes read as U+FFFD, which does not encode back to them.
                std::string encoded;
                text::append_utf8(encoded, decoded);
                exact = encoded == text.substr(from, pos - from);
            }
        }
    }
    if (exact) starts[count] = static_cast<std::uint32_t>(n);
    chars.resize(count);
    // Taken out of the thread's buffers: a nested lex_inline from outside
    // would not clobber them.
    std::u32string local;
    local.swap(chars);
    std::vector<std::uint32_t> local_starts;
    local_starts.swap(starts);
    const Utf8Source source{local.data(), local.size(), text.data(), local_starts.data()};
    const Utf8Source* outer = utf8_source;
    utf8_source = exact ? &source : nullptr;
    std::vector<Span> spans = lex_in(std::u32string_view(local), depth, budget);
    utf8_source = outer;
    // Kept for the next line, unless a very long one made them big.
    constexpr std::size_t KEPT_CHARS = 16 * 1024;
    if (local.capacity() <= KEPT_CHARS) local.swap(chars);
    if (local_starts.capacity() <= KEPT_CHARS + 1) local_starts.swap(starts);
    return spans;
}

std::vector<Span> lex_inline_text(std::string_view text) {
    const std::uint64_t given = inline_budget(text);
    std::uint64_t budget = given;
    std::vector<Span> spans = lex_inline(text, 0, budget);
    if (ParseWork* w = md::current_work()) {
        ++w->inline_texts;
        w->inline_budget += given;
        w->inline_spent += given - budget;
    }
    return spans;
}

std::optional<std::size_t> find_closing(std::u32string_view s, std::size_t start, std::u32string_view delim,
                                        std::uint64_t& budget) {
    return find_closing_in(s, start, delim, budget);
}

std::optional<ParsedLink> parse_link(std::u32string_view s, std::size_t start, std::uint64_t& budget) {
    auto parts = parse_link_in(s, start, budget);
    if (!parts) return std::nullopt;
    return ParsedLink{parts->label, parts->destination, parts->next};
}

std::u32string_view split_link_title(std::u32string_view destination) {
    auto cut = destination.find(U" \"");
    return cut == std::u32string_view::npos ? destination : destination.substr(0, cut);
}

void append_spans_plain_text(std::string& out, const std::vector<Span>& spans) {
    for (const Span& s : spans) {
        switch (s.kind) {
            case SpanKind::Text:
            case SpanKind::Code:
            case SpanKind::Image:
                out += s.text;
                break;
            default:
                append_spans_plain_text(out, s.children);
        }
    }
}

std::string spans_plain_text(const std::vector<Span>& spans) {
    std::string out;
    append_spans_plain_text(out, spans);
    return out;
}

}  // namespace bw
