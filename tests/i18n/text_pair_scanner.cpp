/*
 * Reads C++ source as text, without a compiler, to collect the Japanese and English literals given
 * to the translation calls, and compares the English ones with a catalog's keys. One pass over a
 * source skips comments and literals, matches whole words against a short list of openers, and
 * sorts what it finds into readable pairs and unread calls. The readers share a cursor passed by
 * reference: a failed attempt at a single literal or a forwarded pair leaves it in place, so
 * another reading can be tried from the same spot. The functions taking a root folder repeat this
 * over its .h and .cpp files.
 */
#include "text_pair_scanner.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "i18n/unicode.h"
#include "support/temp_dir.h"

namespace bw::test {

namespace {

// The cast matters for UTF-8 text: a byte above 0x7F may be a negative char, and std::isalnum is
// undefined for those.
bool is_ident(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The -1 for a non-digit is also what ends a run of hex digits in read_quoted.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Skips a comment starting at s[i], if there is one.
bool skip_comment(std::string_view s, std::size_t& i) {
    if (s.substr(i, 2) == "//") {
        // The cursor stops on the newline, not past it; a comment that is never closed runs to the
        // end of the text.
        i = s.find('\n', i);
        if (i == std::string_view::npos) i = s.size();
        return true;
    }
    if (s.substr(i, 2) == "/*") {
        auto end = s.find("*/", i + 2);
        i = end == std::string_view::npos ? s.size() : end + 2;
        return true;
    }
    return false;
}

void skip_space(std::string_view s, std::size_t& i) {
    while (i < s.size()) {
        if (std::isspace(static_cast<unsigned char>(s[i])))
            ++i;
        else if (!skip_comment(s, i))
            break;
    }
}

// The body of "…" starting after the opening quote, with the C++ escapes
// resolved (a key must equal the text the program holds, byte for byte).
std::optional<std::string> read_quoted(std::string_view s, std::size_t& i) {
    // On failure i is left somewhere inside the literal, so the caller passes a copy and adopts it
    // only on success.
    std::string out;
    while (i < s.size() && s[i] != '"') {
        char c = s[i++];
        if (c == '\n') return std::nullopt;
        if (c != '\\') {
            out.push_back(c);
            continue;
        }
        if (i >= s.size()) return std::nullopt;
        char e = s[i++];
        switch (e) {
            case 'n': out.push_back('\n'); break;
            case 't': out.push_back('\t'); break;
            case 'r': out.push_back('\r'); break;
            case 'a': out.push_back('\a'); break;
            case 'b': out.push_back('\b'); break;
            case 'f': out.push_back('\f'); break;
            case 'v': out.push_back('\v'); break;
            case 'x': {
                // A hex escape has no fixed length and takes digits until something else follows:
                // "\x21\101" stops at the second backslash with 2 * 16 + 1 = 33, which is '!'.
                int value = 0, digits = 0;
                while (i < s.size() && hex_value(s[i]) >= 0) value = value * 16 + hex_value(s[i++]), ++digits;
                if (digits == 0) return std::nullopt;
                out.push_back(static_cast<char>(value));
                break;
            }
            case 'u':
            case 'U': {
                int count = e == 'u' ? 4 : 8;
                // These escapes need exactly 4 or 8 digits and name a code point, which is stored
                // as UTF-8 to match text typed directly in the source.
                char32_t value = 0;
                for (int k = 0; k < count; ++k) {
                    if (i >= s.size() || hex_value(s[i]) < 0) return std::nullopt;
                    value = value * 16 + static_cast<char32_t>(hex_value(s[i++]));
                }
                text::append_utf8(out, value);
                break;
            }
            default:
                if (e >= '0' && e <= '7') {  // up to three octal digits
                    // The first digit is already consumed, so at most two more follow: \101 gives
                    // 1, then 8, then 65, which is 'A'.
                    int value = e - '0';
                    for (int k = 0; k < 2 && i < s.size() && s[i] >= '0' && s[i] <= '7'; ++k) value = value * 8 + (s[i++] - '0');
                    out.push_back(static_cast<char>(value));
                } else {
                    out.push_back(e);  // \" \\ \' \?
                }
                break;
        }
    }
    // The loop also ends when the text runs out; without a closing quote there is no literal.
    if (i >= s.size()) return std::nullopt;
    ++i;
    return out;
}

// R"delim( … )delim" starting at the quote; the body is taken verbatim.
std::optional<std::string> read_raw(std::string_view s, std::size_t& i) {
    std::size_t open = s.find('(', i + 1);
    if (open == std::string_view::npos) return std::nullopt;
    // The delimiter is part of the end mark: R"x( is closed only by )x", so quotes and parentheses
    // in the body do not end it.
    std::string close = ")" + std::string(s.substr(i + 1, open - i - 1)) + "\"";
    std::size_t end = s.find(close, open + 1);
    if (end == std::string_view::npos) return std::nullopt;
    i = end + close.size();
    return std::string(s.substr(open + 1, end - open - 1));
}

// A string literal at s[i] ("…", u8"…", R"(…)", u8R"(…)"): its text, with i
// moved past it. nullopt when none starts at i.
std::optional<std::string> read_one_literal(std::string_view s, std::size_t& i) {
    std::size_t j = i;
    if (s.substr(j, 2) == "u8") j += 2;
    bool raw = j < s.size() && s[j] == 'R';
    if (raw) ++j;
    if (j >= s.size() || s[j] != '"') return std::nullopt;
    // Applies only when a prefix was read: an R that ends a longer identifier must not turn the
    // quote after it into a raw string.
    if (i > 0 && is_ident(s[i - 1]) && j != i) return std::nullopt;  // part of a longer word
    std::size_t k = j;
    std::optional<std::string> text;
    if (raw) {
        text = read_raw(s, k);
    } else {
        ++k;
        text = read_quoted(s, k);
    }
    // Moves i only on success, so callers can probe at a position and carry on from it when
    // nothing is there.
    if (text) i = k;
    return text;
}

// One literal; adjacent literals are concatenated, as the compiler does.
std::optional<std::string> read_literal(std::string_view s, std::size_t& i) {
    std::string out;
    // Tells an empty literal "" from no literal at all, since both leave out empty. The cursor
    // ends past trailing space and comments in either case.
    bool any = false;
    for (;;) {
        skip_space(s, i);
        auto piece = read_one_literal(s, i);
        if (!piece) break;
        any = true;
        out += *piece;
    }
    if (!any) return std::nullopt;
    return out;
}

// Skips a literal or comment at s[i] that the pair search must not look
// into; returns false when there is none.
bool skip_non_code(std::string_view s, std::size_t& i) {
    // The caller must make sure that i is inside the text, because s[i] is read below without a
    // check.
    if (skip_comment(s, i)) return true;
    if (read_one_literal(s, i)) return true;
    if (s[i] == '\'') {
        // A character literal; a quote after a digit is a digit separator.
        if (i > 0 && std::isxdigit(static_cast<unsigned char>(s[i - 1]))) return false;
        // A backslash takes the next character with it, so '\'' does not end at the escaped quote.
        // That can carry j past the end, hence the min below. Skipping '"' whole keeps its quote
        // from opening a string.
        std::size_t j = i + 1;
        while (j < s.size() && s[j] != '\'' && s[j] != '\n') j += s[j] == '\\' ? 2 : 1;
        i = std::min(j + 1, s.size());
        return true;
    }
    return false;
}

// Skips one argument expression up to the top-level comma.
bool skip_argument(std::string_view s, std::size_t& i) {
    // Commas count only outside brackets: in f(1, 2), "a" the first comma is at depth 1 and the
    // second ends the argument. Brackets and commas inside literals are skipped before they can
    // count. False means that the call closed, or the text ended, with no further argument; a
    // closing bracket is left unread.
    int depth = 0;
    while (i < s.size()) {
        if (skip_non_code(s, i)) continue;
        char c = s[i];
        if (c == '(' || c == '[' || c == '{') ++depth;
        if (c == ')' || c == ']' || c == '}') {
            if (depth == 0) return false;
            --depth;
        }
        if (c == ',' && depth == 0) {
            ++i;
            return true;
        }
        ++i;
    }
    return false;
}

}  // namespace

// The placeholder names of a template, read the way fill_placeholders reads
// them ("{{" and "}}" are literal braces).
std::multiset<std::string> placeholder_names(std::string_view text) {
    // A multiset, so a name used twice must also appear twice in the translation, while the order
    // is free.
    std::multiset<std::string> names;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t next = text.find_first_of("{}", i);
        if (next == std::string_view::npos) break;
        if (next + 1 < text.size() && text[next + 1] == text[next]) {
            i = next + 2;
            continue;
        }
        if (text[next] == '}') {
            i = next + 1;
            continue;
        }
        // The name runs to the next closing brace whatever lies between: "{a{b}" yields "a{b", and
        // "{}" yields an empty name.
        std::size_t close = text.find('}', next + 1);
        if (close == std::string_view::npos) break;
        names.insert(std::string(text.substr(next + 1, close - next - 1)));
        i = close + 1;
    }
    return names;
}

namespace {

// `prefix.ja, prefix.en`: a TextPair handed on whole, whose own literals are
// read where it is written. True with i past the second argument.
bool read_forwarded_pair(std::string_view s, std::size_t& i) {
    // Takes a member path such as m->name.ja. A '-' is accepted only in front of '>', which is
    // then taken on its own in the next step.
    auto read_path = [&](std::size_t& k) {
        skip_space(s, k);
        std::size_t start = k;
        while (k < s.size() && (is_ident(s[k]) || s[k] == '.' || s.substr(k, 2) == "->" || s[k] == '>')) ++k;
        return s.substr(start, k - start);
    };
    std::size_t k = i;
    std::string_view ja = read_path(k);
    skip_space(s, k);
    if (k >= s.size() || s[k] != ',') return false;
    ++k;
    std::string_view en = read_path(k);
    if (!ja.ends_with(".ja") || !en.ends_with(".en")) return false;
    // Both halves must come from one object: row.label.ja with row.label.en passes, a.ja with b.en
    // does not and ends up reported as unread.
    if (ja.substr(0, ja.size() - 3) != en.substr(0, en.size() - 3)) return false;
    i = k;
    return true;
}

std::size_t line_of(std::string_view s, std::size_t at) {
    return 1 + static_cast<std::size_t>(std::count(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

// Both lists are in source order, and a call lands in at most one of them; empty and forwarded
// pairs land in neither.
struct Scan {
    std::vector<ScannedPair> pairs;
    std::vector<UnreadCall> unread;
};

// Takes identifiers as whole words, so mytr never matches tr. A name counts only when its opening
// bracket follows; then the arguments are tried as an empty pair, a forwarded pair and finally two
// literals.
Scan scan(std::string_view s) {
    struct Opener {
        std::string_view name;
        char open;
        bool skips_row;
    };
    static constexpr Opener openers[] = {
        {"tr", '(', false}, {"tr_fmt", '(', false}, {"lookup_translation", '(', true}, {"TextPair", '{', false}};
    Scan out;
    for (std::size_t i = 0; i < s.size();) {
        if (skip_non_code(s, i)) continue;
        if (!is_ident(s[i])) {
            ++i;
            continue;
        }
        std::size_t start = i;
        std::size_t end = i;
        while (end < s.size() && is_ident(s[end])) ++end;
        std::string_view word = s.substr(i, end - i);
        // Scanning resumes right after the name unless a pair is read, so calls nested in the
        // arguments of an unread call are still found.
        i = end;
        // A member or another namespace's function of the same name is not ours.
        if (start > 0 && (s[start - 1] == '.' || s[start - 1] == '>')) continue;
        for (const auto& opener : openers) {
            if (word != opener.name) continue;
            std::size_t j = end;
            skip_space(s, j);
            // A variable name may stand between the type and the brace, as in TextPair d{…}; with
            // TextPair{…} there is none to skip.
            if (opener.open == '{') {  // TextPair name{"…", "…"}
                while (j < s.size() && is_ident(s[j])) ++j;
                skip_space(s, j);
            }
            if (j >= s.size() || s[j] != opener.open) break;
            ++j;
            auto unread = [&] { out.unread.push_back({line_of(s, start), std::string(word)}); };
            // A separate cursor looks ahead, so j still points at the first argument afterwards.
            std::size_t args = j;
            skip_space(s, args);
            if (opener.open == '{' && args < s.size() && s[args] == '}') break;  // an empty pair
            // lookup_translation has the row in front of its texts; when no comma follows it,
            // there are no texts to read.
            if (opener.skips_row && !skip_argument(s, j)) {
                unread();
                break;
            }
            std::size_t before = j;
            if (read_forwarded_pair(s, j)) {
                i = j;
                break;
            }
            j = before;
            auto ja = read_literal(s, j);
            if (!ja) {
                unread();
                break;
            }
            skip_space(s, j);
            // The Japanese text must be literals alone; an operator or anything else before the
            // comma makes the call unread.
            if (j >= s.size() || s[j] != ',') {
                unread();
                break;
            }
            ++j;
            auto en = read_literal(s, j);
            if (!en) {
                unread();
                break;
            }
            out.pairs.push_back({*ja, *en});
            // Continues after the English text, so the remaining arguments, such as tr_fmt's
            // values, are scanned as ordinary code.
            i = j;
            break;
        }
    }
    return out;
}

std::vector<std::filesystem::path> source_files_under(const std::filesystem::path& root) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        auto ext = entry.path().extension();
        if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp")) files.push_back(entry.path());
    }
    // Directory iteration has no set order; sorting keeps reports and the order of the Japanese
    // texts in dump_catalog_keys stable.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

std::vector<ScannedPair> scan_text_pairs(std::string_view s) { return scan(s).pairs; }

std::vector<UnreadCall> find_unread_calls(std::string_view s) { return scan(s).unread; }

// The paths in mechanism must be relative to root, since they are compared with each file's
// relative path.
std::vector<UnreadCall> find_unread_calls_under(const std::filesystem::path& root,
                                                const std::set<std::filesystem::path>& mechanism) {
    std::vector<UnreadCall> all;
    for (const auto& file : source_files_under(root)) {
        if (mechanism.count(std::filesystem::relative(file, root))) continue;
        for (auto& call : find_unread_calls(read_file(file))) {
            // Filled in here because scanning a bare string knows no file name; generic_string
            // gives forward slashes on each platform.
            call.file = std::filesystem::relative(file, root).generic_string();
            all.push_back(std::move(call));
        }
    }
    return all;
}

std::vector<ScannedPair> scan_text_pairs_under(const std::filesystem::path& root) {
    std::vector<ScannedPair> pairs;
    for (const auto& file : source_files_under(root))
        for (auto& pair : scan_text_pairs(read_file(file))) pairs.push_back(std::move(pair));
    return pairs;
}

// The set merges an English text used in several places into one key, whatever Japanese texts go
// with it.
std::set<std::string> scan_english_keys(const std::filesystem::path& root) {
    std::set<std::string> keys;
    for (auto& pair : scan_text_pairs_under(root)) keys.insert(std::move(pair.en));
    return keys;
}

// Look at parses before the lists: an early return leaves missing and extra empty although nothing
// was compared.
CatalogCheck check_catalog_keys(const std::set<std::string>& code_keys, std::string_view catalog_json) {
    CatalogCheck check;
    // As the program's reader: a NUL byte would hide what follows it.
    if (catalog_json.find('\0') != std::string_view::npos) return check;
    auto doc = nlohmann::json::parse(catalog_json, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded() || !doc.is_object()) return check;
    std::set<std::string> catalog_keys;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (!it.value().is_string()) return check;
        catalog_keys.insert(it.key());
        const auto& value = it.value().get_ref<const std::string&>();
        // An empty translation is exempt because the lookup shows the English key instead. "Save
        // failed: {e}" with "Échec : {error}" is a mismatch, as the name e is gone.
        if (!value.empty() && placeholder_names(value) != placeholder_names(it.key()))
            check.placeholder_mismatch.push_back(it.key());
    }
    // Set only once each value has proved to be a string. The loops below walk sorted sets, so
    // both lists come out in key order.
    check.parses = true;
    for (const auto& key : code_keys)
        if (!catalog_keys.count(key)) check.missing.push_back(key);
    for (const auto& key : catalog_keys)
        if (!code_keys.count(key)) check.extra.push_back(key);
    return check;
}

}  // namespace bw::test
