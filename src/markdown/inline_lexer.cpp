#include "markdown/inline_lexer.h"

#include <algorithm>
#include <limits>

#include "i18n/unicode.h"
#include "markdown/block_parser.h"
#include "markdown/md_text.h"

namespace bw {

namespace {

void spend(std::uint64_t& budget, std::uint64_t cost) { budget = cost >= budget ? 0 : budget - cost; }

void append_chars(std::string& out, std::u32string_view chars) {
    for (char32_t c : chars) {
        if (c < 0x80)
            out.push_back(static_cast<char>(c));
        else
            text::append_utf8(out, c);
    }
}

std::string to_string(std::u32string_view chars) {
    std::string out;
    out.reserve(chars.size());
    append_chars(out, chars);
    return out;
}

Span text_span(std::string text) {
    Span s;
    s.text = std::move(text);
    return s;
}

Span container(SpanKind kind, std::vector<Span> children) {
    Span s;
    s.kind = kind;
    s.children = std::move(children);
    return s;
}

bool is_word_char(char32_t c) {
    if (c < 0x80) return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || c == '_';
    return text::is_alphanumeric(c);
}

// Characters that may start a rule; "h" and "H" may start a bare address.
bool is_plain(char32_t c) {
    switch (c) {
        case '\\': case '`': case '*': case '_': case '~': case '=': case '[': case '!': case '<':
        case 'h': case 'H':
            return false;
        default:
            return true;
    }
}

bool starts_web_address(std::u32string_view rest) {
    return md::starts_with_ascii_ci(rest, "http://") || md::starts_with_ascii_ci(rest, "https://");
}

class Lexer {
public:
    Lexer(std::u32string_view s, std::size_t depth, std::uint64_t& budget) : s_(s), depth_(depth), budget_(budget) {}

    std::vector<Span> run() {
        const std::size_t n = s_.size();
        std::size_t i = 0;
        while (i < n) {
            if (budget_ == 0) {
                append_chars(buffer_, s_.substr(i));
                break;
            }
            char32_t c = s_[i];
            if (is_plain(c)) {
                // A run of characters no rule can start at goes in one step.
                std::size_t j = i + 1;
                while (j < n && is_plain(s_[j])) ++j;
                append_chars(buffer_, s_.substr(i, j - i));
                i = j;
                continue;
            }
            std::size_t next = try_rule(i);
            if (next == 0) next = try_bare_address(i);
            if (next == 0) {
                text::append_utf8(buffer_, c);
                next = i + 1;
            }
            i = next;
        }
        flush();
        return std::move(out_);
    }

private:
    void flush() {
        if (!buffer_.empty()) {
            out_.push_back(text_span(std::move(buffer_)));
            buffer_.clear();
        }
    }
    void add(Span span) {
        flush();
        out_.push_back(std::move(span));
    }
    std::vector<Span> nested(std::size_t from, std::size_t to) {
        return lex_inline_chars(s_.substr(from, to - from), depth_ + 1, budget_);
    }

    // Returns the position after the span, or 0 when the rule fails (a rule
    // never ends at position 0, since it consumes at least one character).
    std::size_t try_rule(std::size_t i) {
        const std::size_t n = s_.size();
        switch (s_[i]) {
            case '\\':
                if (i + 1 >= n) return 0;
                text::append_utf8(buffer_, s_[i + 1]);
                return i + 2;
            case '`': {
                std::size_t r = 0;
                while (i + r < n && s_[i + r] == '`') ++r;
                spend(budget_, r);
                std::u32string delim(r, U'`');
                auto j = find_closing(s_, i + r, delim, budget_);
                if (!j) return 0;
                Span code;
                code.kind = SpanKind::Code;
                code.text = to_string(md::trim(s_.substr(i + r, *j - (i + r))));
                add(std::move(code));
                return *j + r;
            }
            case '*': {
                if (i + 1 < n && s_[i + 1] == '*') {
                    bool triple = i + 2 < n && s_[i + 2] == '*';
                    std::size_t len = triple ? 3 : 2;
                    auto j = find_closing(s_, i + len, triple ? U"***" : U"**", budget_);
                    if (j) {
                        auto inner = nested(i + len, *j);
                        if (triple) inner = {container(SpanKind::Em, std::move(inner))};
                        add(container(SpanKind::Strong, std::move(inner)));
                        return *j + len;
                    }
                }
                return single_emphasis(i, U'*');
            }
            case '_':
                if (i > 0 && is_word_char(s_[i - 1])) return 0;
                return single_emphasis(i, U'_');
            case '~':
                return double_delimited(i, U"~~", SpanKind::Del);
            case '=':
                return double_delimited(i, U"==", SpanKind::Mark);
            case '[': {
                auto link = parse_link(s_, i, budget_);
                if (!link) return 0;
                std::size_t label_start = i + 1;
                Span span = container(SpanKind::Link, nested(label_start, label_start + link->label.size()));
                span.url = to_string(link->destination);
                add(std::move(span));
                return link->next;
            }
            case '!': {
                if (i + 1 >= n || s_[i + 1] != '[') return 0;
                auto link = parse_link(s_, i + 1, budget_);
                if (!link) return 0;
                Span image;
                image.kind = SpanKind::Image;
                image.text = to_string(link->label);
                image.url = to_string(link->destination);
                add(std::move(image));
                return link->next;
            }
            case '<': {
                if (!starts_web_address(s_.substr(i + 1))) return 0;
                auto j = find_closing(s_, i + 1, U">", budget_);
                if (!j) return 0;
                std::string url = to_string(s_.substr(i + 1, *j - (i + 1)));
                Span link;
                link.kind = SpanKind::Link;
                link.children.push_back(text_span(url));
                link.url = std::move(url);
                add(std::move(link));
                return *j + 1;
            }
            default:
                return 0;
        }
    }

    std::size_t single_emphasis(std::size_t i, char32_t d) {
        if (i + 1 >= s_.size() || md::is_whitespace(s_[i + 1])) return 0;
        char32_t delim[1] = {d};
        auto j = find_closing(s_, i + 1, std::u32string_view(delim, 1), budget_);
        if (!j || *j <= i + 1 || md::is_whitespace(s_[*j - 1])) return 0;
        add(container(SpanKind::Em, nested(i + 1, *j)));
        return *j + 1;
    }

    std::size_t double_delimited(std::size_t i, std::u32string_view delim, SpanKind kind) {
        if (i + 1 >= s_.size() || s_[i + 1] != delim[0]) return 0;
        auto j = find_closing(s_, i + 2, delim, budget_);
        if (!j) return 0;
        add(container(kind, nested(i + 2, *j)));
        return *j + 2;
    }

    std::size_t try_bare_address(std::size_t i) {
        if (!starts_web_address(s_.substr(i))) return 0;
        std::size_t end = i;
        while (end < s_.size()) {
            char32_t c = s_[end];
            if (md::is_whitespace(c) || c == ')' || c == '>' || c == U'\u300D') break;
            ++end;
        }
        spend(budget_, end - i);
        while (end > i) {
            char32_t c = s_[end - 1];
            if (c != ',' && c != '.' && c != U'\u3001' && c != U'\u3002') break;
            --end;
        }
        std::string url = to_string(s_.substr(i, end - i));
        if (url.size() <= 8) return 0;
        Span link;
        link.kind = SpanKind::Link;
        link.children.push_back(text_span(url));
        link.url = std::move(url);
        add(std::move(link));
        return end;
    }

    std::u32string_view s_;
    std::size_t depth_;
    std::uint64_t& budget_;
    std::string buffer_;
    std::vector<Span> out_;
};

}  // namespace

std::uint64_t inline_budget(std::string_view text) {
    constexpr std::uint64_t MAX = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t bytes = text.size();
    std::uint64_t scaled = bytes > MAX / 24 ? MAX : bytes * 24;
    return scaled < 4096 ? 4096 : scaled;
}

std::vector<Span> lex_inline_chars(std::u32string_view chars, std::size_t depth, std::uint64_t& budget) {
    if (depth >= MAX_MARKDOWN_DEPTH || budget == 0) {
        std::vector<Span> out;
        if (!chars.empty()) out.push_back(text_span(to_string(chars)));
        return out;
    }
    if (ParseWork* w = md::current_work()) w->max_inline_depth = std::max(w->max_inline_depth, depth);
    spend(budget, chars.size());
    return Lexer(chars, depth, budget).run();
}

std::vector<Span> lex_inline(std::string_view text, std::size_t depth, std::uint64_t& budget) {
    // One decoded copy per call from outside; nested calls work on views of it.
    std::u32string chars = text::to_u32(text);
    return lex_inline_chars(chars, depth, budget);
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
    const std::size_t n = delim.size();
    if (start >= s.size() || n == 0 || start + n > s.size() || budget == 0) return std::nullopt;
    std::size_t p = start;
    while (p + n <= s.size() && budget > 0) {
        --budget;
        if (s[p] == '\\') {
            p += 2;
            continue;
        }
        if (s[p] == delim[0] && s.substr(p, n) == delim) return p;
        ++p;
    }
    return std::nullopt;
}

std::optional<ParsedLink> parse_link(std::u32string_view s, std::size_t start, std::uint64_t& budget) {
    if (budget == 0 || start >= s.size() || s[start] != '[') return std::nullopt;
    // Scans a bracketed run from `open`; returns the position of its closer.
    auto scan = [&](std::size_t open, char32_t opener, char32_t closer) -> std::optional<std::size_t> {
        std::size_t count = 0;
        for (std::size_t p = open; p < s.size(); ++p) {
            if (budget == 0) return std::nullopt;
            --budget;
            char32_t c = s[p];
            if (c == opener) {
                ++count;
            } else if (c == '\\') {
                ++p;
            } else if (c == closer) {
                if (count == 1) return p;
                --count;
            }
        }
        return std::nullopt;
    };
    auto label_end = scan(start, '[', ']');
    if (!label_end) return std::nullopt;
    std::size_t open = *label_end + 1;
    if (open >= s.size() || s[open] != '(') return std::nullopt;
    auto dest_end = scan(open, '(', ')');
    if (!dest_end) return std::nullopt;
    ParsedLink link;
    link.label = s.substr(start + 1, *label_end - start - 1);
    link.destination = md::trim(split_link_title(s.substr(open + 1, *dest_end - open - 1)));
    link.next = *dest_end + 1;
    return link;
}

std::u32string_view split_link_title(std::u32string_view destination) {
    auto cut = destination.find(U" \"");
    return cut == std::u32string_view::npos ? destination : destination.substr(0, cut);
}

namespace {
void plain_text_into(std::string& out, const std::vector<Span>& spans) {
    for (const Span& s : spans) {
        switch (s.kind) {
            case SpanKind::Text:
            case SpanKind::Code:
            case SpanKind::Image:
                out += s.text;
                break;
            default:
                plain_text_into(out, s.children);
        }
    }
}
}  // namespace

std::string spans_plain_text(const std::vector<Span>& spans) {
    std::string out;
    plain_text_into(out, spans);
    return out;
}

}  // namespace bw
