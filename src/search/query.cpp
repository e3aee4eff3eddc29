/*
 * Turns a typed query into lower-cased search terms. parse_query splits the text into tokens, then
 * takes from each a leading minus and at most one kind prefix, in that order. What is left becomes
 * the term, and terms that can be shown in the text are also copied to the highlight list.
 */
#include "search/query.h"

#include <array>

#include "i18n/unicode.h"

namespace bw {

namespace {

// Narrower than is_whitespace: a carriage return or a no-break space stays inside its token.
bool is_separator(char32_t c) { return c == U'\t' || c == U'\n' || c == U' ' || c == U'\u3000'; }

struct Prefix {
    std::string_view text;
    TermKind kind;
};

// Checked in this order; the first that fits wins.
constexpr std::array<Prefix, 4> PREFIXES = {{
    {"tag:", TermKind::Tag},
    {"path:", TermKind::Path},
    {"file:", TermKind::Path},
    {"title:", TermKind::Title},
}};

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Only s is folded, so prefix must already be lower case.
bool starts_with_ignoring_ascii_case(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (ascii_lower(s[i]) != prefix[i]) return false;
    return true;
}

// Quote marks toggle quoting without ending the token on the way in, so
// ab"cd ef" is one token; the closing quote always ends the token.
std::vector<std::string> split_tokens(std::string_view query) {
    std::vector<std::string> tokens;
    std::string current;
    bool quoted = false;
    std::size_t pos = 0;
    while (pos < query.size()) {
        char32_t c = text::decode_next(query, pos);
        if (c == U'"') {
            if (quoted && !current.empty()) tokens.push_back(std::move(current));
            // The moved-from string has no promised content, so it is cleared before reuse. Empty
            // quotes add no token.
            if (quoted) current.clear();
            quoted = !quoted;
        } else if (!quoted && is_separator(c)) {
            if (!current.empty()) tokens.push_back(std::move(current));
            current.clear();
        } else {
            text::append_utf8(current, c);  // re-encoding keeps the token valid UTF-8
        }
    }
    // An unclosed quote keeps its text, spaces included, as the last token.
    if (!current.empty()) tokens.push_back(std::move(current));
    return tokens;
}

}  // namespace

bool is_blank_query(std::string_view query) {
    std::size_t pos = 0;
    while (pos < query.size())
        if (!text::is_whitespace(text::decode_next(query, pos))) return false;
    return true;
}

ParsedQuery parse_query(std::string_view query) {
    ParsedQuery out;
    if (is_blank_query(query)) return out;
    for (const std::string& token : split_tokens(query)) {
        std::string_view rest = token;
        SearchTerm term;
        // A lone "-" stays an ordinary term. "-Tag:Work" becomes a negated Tag term "work".
        if (rest.size() > 1 && rest.front() == '-') {
            term.negated = true;
            rest.remove_prefix(1);
        }
        for (const Prefix& p : PREFIXES) {
            if (starts_with_ignoring_ascii_case(rest, p.text)) {
                term.kind = p.kind;
                rest.remove_prefix(p.text.size());
                // One prefix at most: "tag:path:x" is a Tag term with the text "path:x".
                break;
            }
        }
        term.text = text::to_lower(rest);
        // A bare prefix such as "tag:" leaves nothing to search for and is dropped.
        if (term.text.empty()) continue;
        // The highlight copy must be taken before the term is moved away below.
        if (!term.negated && (term.kind == TermKind::Any || term.kind == TermKind::Title))
            out.highlight_terms.push_back(term.text);
        out.terms.push_back(std::move(term));
    }
    return out;
}

}  // namespace bw
