/*
 * Reads one translation catalog from JSON and tests it against a table of rules, giving back
 * complaints as plain text records. read_catalog turns the JSON into a CatalogUnderTest,
 * check_catalog runs the checks in table order and gathers what they return, and describe makes
 * one printable line of a complaint. Most checks go through each_value, which hands them an
 * English key and its translation so that the two can be compared. The catalog holds a pointer to
 * the caller's set of code keys, so that set has to outlive the catalog. The checks only read the
 * catalog and do not depend on one another.
 */
#include "catalog_rules.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>
#include <optional>

#include <nlohmann/json.hpp>
#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include "i18n/unicode.h"
#include "shape/shaping.h"
#include "text_pair_scanner.h"

namespace bw::test {

namespace {

using Entry = std::pair<std::string, std::string>;

// Gives the code point as a string of its own so it can be searched for with find. UTF-8 sequences
// do not begin inside one another, so such a search matches whole characters only.
std::string utf8(char32_t c) {
    std::string s;
    text::append_utf8(s, c);
    return s;
}

// Keeps a complaint on one line when the text holds line feeds or tabs. Other bytes, a backslash
// included, are copied as they are, so the result is for reading and cannot be turned back into
// the original.
std::string escaped(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else
            out.push_back(c);
    }
    return out;
}

// Runs `check_entry` on every entry with a non-empty value (an empty one is
// the NoEmpty rule's complaint, and falls back to English anyway).
template <typename F>
std::vector<Complaint> each_value(const CatalogUnderTest& catalog, CatalogRule rule, F check_entry) {
    // check_entry returns only the texts of its complaints; the rule, language code and key are
    // filled in here. The complaints keep the order of the entries.
    std::vector<Complaint> out;
    for (const auto& [key, value] : catalog.entries) {
        if (value.empty()) continue;
        for (auto& what : check_entry(key, value)) out.push_back({rule, catalog.code, key, std::move(what)});
    }
    return out;
}

// ---- Keys -------------------------------------------------------------

std::vector<Complaint> check_keys(const CatalogUnderTest& catalog) {
    std::vector<Complaint> out;
    auto complain = [&](std::string key, std::string what) {
        out.push_back({CatalogRule::Keys, catalog.code, std::move(key), std::move(what)});
    };
    // An unknown code does not end the check: the keys of the file are still compared, so one run
    // shows both kinds of problem.
    if (!catalog.known_code)
        complain("", "no language of the table has this code and a catalog; the file is not compiled in");
    // Stopping here matters because an unparsed catalog has no entries, and the comparison below
    // would report each text of the code as missing.
    if (!catalog.parses) {
        complain("", "not a JSON object of strings: the program would show English everywhere");
        return out;
    }
    // A set makes the lookups in both directions cheap and lists the complaints in key order. From
    // here on code_keys is dereferenced, so it must not be null; read_catalog sets it before
    // anything else can return.
    std::set<std::string> keys;
    for (const auto& [key, value] : catalog.entries) keys.insert(key);
    for (const auto& key : *catalog.code_keys)
        if (!keys.count(key)) complain(key, "missing (shown in English)");
    for (const auto& key : keys)
        if (!catalog.code_keys->count(key)) complain(key, "not a text of the code (reworded or removed?)");
    // Repeats have to come from the list noted during parsing, because the entries are taken from
    // the finished JSON object, which holds a key once.
    for (const auto& key : catalog.repeated_keys) complain(key, "appears more than once; only the last value is used");
    return out;
}

// ---- NoEmpty ----------------------------------------------------------

std::vector<Complaint> check_no_empty(const CatalogUnderTest& catalog) {
    std::vector<Complaint> out;
    for (const auto& [key, value] : catalog.entries)
        if (value.empty()) out.push_back({CatalogRule::NoEmpty, catalog.code, key, "empty value (shown in English)"});
    return out;
}

// ---- Placeholders -----------------------------------------------------

std::string joined(const std::multiset<std::string>& names) {
    // The multiset is sorted, so the list does not depend on the order in the text: names b and a
    // give "{a}, {b}". A name used twice is listed twice.
    std::string s;
    for (const auto& n : names) s += (s.empty() ? "{" : ", {") + n + "}";
    return s.empty() ? "none" : s;
}

// "{{" and "}}" pairs, read left to right as the filler reads them.
std::size_t literal_braces(std::string_view s) {
    // The extra step of i takes both braces of a pair, so a brace is not used twice: "{{{" counts
    // as 1 and "{{{{" as 2. Writing the bound as i + 1 < size keeps the empty string from wrapping
    // below zero.
    std::size_t count = 0;
    for (std::size_t i = 0; i + 1 < s.size(); ++i)
        if ((s[i] == '{' || s[i] == '}') && s[i + 1] == s[i]) ++count, ++i;
    return count;
}

std::vector<Complaint> check_placeholders(const CatalogUnderTest& catalog) {
    return each_value(catalog, CatalogRule::Placeholders, [](const std::string& key, const std::string& value) {
        std::vector<std::string> what;
        // Placeholders may change their order in a translation but not their number: a name used
        // twice in the key and once in the value is a difference.
        auto want = placeholder_names(key), got = placeholder_names(value);
        if (want != got) what.push_back("placeholders " + joined(got) + " instead of " + joined(want));
        if (literal_braces(key) != literal_braces(value)) what.push_back("a different number of literal {{ or }}");
        return what;
    });
}

// ---- WhiteSpace -------------------------------------------------------

std::vector<Complaint> check_white_space(const CatalogUnderTest& catalog) {
    return each_value(catalog, CatalogRule::WhiteSpace, [](const std::string& key, const std::string& value) {
        std::vector<std::string> what;
        std::string_view k = key, v = value;
        // Both lambdas return views of the actual bytes, so the kind of white space counts as well
        // as its length: a tab in place of a space is reported.
        auto lead = [](std::string_view s) { return s.substr(0, text::leading_whitespace_bytes(s)); };
        auto trail = [](std::string_view s) { return s.substr(s.size() - text::trailing_whitespace_bytes(s)); };
        if (lead(k) != lead(v))
            what.push_back("leading white space \"" + escaped(lead(v)) + "\" instead of \"" + escaped(lead(k)) + "\"");
        if (trail(k) != trail(v))
            what.push_back("trailing white space \"" + escaped(trail(v)) + "\" instead of \"" + escaped(trail(k)) + "\"");
        // Counts line feeds in the whole text, which also catches a break lost or added in the
        // middle, where the two comparisons above do not look.
        auto lf = [](std::string_view s) { return std::count(s.begin(), s.end(), '\n'); };
        if (lf(k) != lf(v))
            what.push_back(std::to_string(lf(v)) + " line feeds instead of " + std::to_string(lf(k)));
        return what;
    });
}

// ---- Symbols ----------------------------------------------------------

bool is_shortcut(std::string_view s) {
    // A modifier at the start is enough, whatever follows it, while a bare key name has to be the
    // whole text. The last test takes F with one or two digits, such as F5 or F12; the minimum
    // size of 2 rules out a lone F, for which all_of would be true on an empty range.
    for (std::string_view modifier : {"Ctrl+", "Alt+", "Shift+", "Super+", "Cmd+", "⌘"})
        if (s.starts_with(modifier)) return true;
    for (std::string_view key : {"Esc", "Enter", "Tab", "Del", "Delete", "Home", "End", "PgUp", "PgDn"})
        if (s == key) return true;
    return s.size() >= 2 && s.size() <= 3 && s[0] == 'F' &&
           std::all_of(s.begin() + 1, s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The hover-text shortcut at the end of a text, with the spaces before it:
// "Bold  (Ctrl+B)" gives "  (Ctrl+B)".
std::optional<std::string_view> shortcut_suffix(std::string_view key) {
    if (!key.ends_with(')')) return std::nullopt;
    // For "Bold  (Ctrl+B)", 14 bytes long, open is 6 and the text between the parentheses is 14 -
    // 6 - 2 = 6 bytes, "Ctrl+B". The last byte is known to be the closing parenthesis, so the
    // subtraction cannot wrap. Stepping back over the spaces then moves open to 4.
    std::size_t open = key.rfind('(');
    if (open == std::string_view::npos || !is_shortcut(key.substr(open + 1, key.size() - open - 2)))
        return std::nullopt;
    while (open > 0 && key[open - 1] == ' ') --open;
    return key.substr(open);
}

// Goes by the Unicode general category, so plain signs such as + and $ count too. The three code
// points in the default branch are not in a symbol category but occur inside emoji sequences;
// without them a scan would stop in the middle of such a sequence.
bool is_symbol(char32_t c) {
    switch (u_charType(static_cast<UChar32>(c))) {
        case U_OTHER_SYMBOL:
        case U_MATH_SYMBOL:
        case U_MODIFIER_SYMBOL:
        case U_CURRENCY_SYMBOL: return true;
        default: return c == 0xFE0F || c == 0x200D || c == 0x20E3;  // emoji presentation, joiner, keycap
    }
}

// Symbols and emoji at the very start, with the space after them ("📋 ").
std::string_view leading_symbols(std::string_view s) {
    // pos moves on only after the decoded character proved to be a symbol, so it ends at the first
    // other character. The prefix counts only if a space follows: "📋 Copy" gives the 4 bytes of
    // the emoji and the space, while a text of symbols alone gives an empty view.
    std::size_t pos = 0, symbols = 0;
    while (pos < s.size()) {
        std::size_t next = pos;
        if (!is_symbol(text::decode_next(s, next))) break;
        pos = next;
        ++symbols;
    }
    if (symbols == 0 || pos >= s.size() || s[pos] != ' ') return {};
    return s.substr(0, pos + 1);
}

// Emoji, dingbats and other pictographs anywhere in the text ("⚙ Settings").
std::multiset<char32_t> pictographs(std::string_view s) {
    // Narrower than is_symbol: mathematical and currency signs are left out, so a translation may
    // use them differently. Repeats are kept, so the number of each pictograph is compared too.
    std::multiset<char32_t> out;
    for (std::size_t pos = 0; pos < s.size();) {
        char32_t c = text::decode_next(s, pos);
        if (u_charType(static_cast<UChar32>(c)) == U_OTHER_SYMBOL) out.insert(c);
    }
    return out;
}

std::vector<Complaint> check_symbols(const CatalogUnderTest& catalog) {
    return each_value(catalog, CatalogRule::Symbols, [](const std::string& key, const std::string& value) {
        std::vector<std::string> what;
        if (auto suffix = shortcut_suffix(key)) {
            std::string_view v = value;
            // The suffix includes the spaces of the key, so ends_with alone would accept a value
            // with one space more. The byte before the suffix is therefore looked at, unless the
            // suffix is the whole value and there is no such byte. A suffix that starts with the
            // parenthesis has no spacing to keep, so a space before it is accepted.
            bool kept = v.ends_with(*suffix) && (v.size() == suffix->size() || v[v.size() - suffix->size() - 1] != ' ' ||
                                                 suffix->front() != ' ');
            if (!kept) what.push_back("does not end with the shortcut \"" + std::string(*suffix) + "\" verbatim");
        }
        auto prefix = leading_symbols(key);
        if (!prefix.empty() && !std::string_view(value).starts_with(prefix))
            what.push_back("does not start with \"" + std::string(prefix) + "\"");
        auto want = pictographs(key), got = pictographs(value);
        if (want != got) {
            // A multiset visits a repeated symbol several times, and the find calls keep it from
            // being listed more than once. With "✓✓" in the key and "✓" in the value the counts
            // are 2 and 1, so lost becomes a single "✓".
            std::string lost, added;
            for (char32_t c : want)
                if (got.count(c) < want.count(c) && lost.find(utf8(c)) == std::string::npos) lost += utf8(c);
            for (char32_t c : got)
                if (want.count(c) < got.count(c) && added.find(utf8(c)) == std::string::npos) added += utf8(c);
            what.push_back("symbols differ from the English text (lost: \"" + lost + "\", added: \"" + added + "\")");
        }
        return what;
    });
}

// ---- Markup -----------------------------------------------------------

// What a line contributes to the Markdown/HTML skeleton, empty for plain
// text: heading level, list and quote markers, table rows by their pipe
// count, delimiter rows, rules and code fences verbatim, and the comment
// markers and tag names in order.
std::string line_skeleton(std::string_view line) {
    std::string_view t = line;
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
    std::string out;
    if (t.empty()) return out;
    // A heading needs one to six # and a space after them. A line made only of # gives npos, which
    // fails the upper limit, so t[hashes] is not read out of range.
    std::size_t hashes = t.find_first_not_of('#');
    if (hashes > 0 && hashes <= 6 && hashes < t.size() && t[hashes] == ' ') out += "heading " + std::string(hashes, '#');
    // A row made only of pipes, dashes, colons and spaces is kept verbatim, because its colons set
    // the column alignment. A row with cell text gives only its pipe count, so the cells can be
    // translated: "| a | b |" becomes "table row of 3 pipes".
    if (t.find_first_not_of("|-: ") == std::string_view::npos && (t.find('|') != std::string_view::npos || t.starts_with("---")))
        out += "row \"" + std::string(t) + "\"";
    else if (t.front() == '|')
        out += "table row of " + std::to_string(std::count(t.begin(), t.end(), '|')) + " pipes";
    if (t.starts_with("```")) out += "fence \"" + std::string(t) + "\"";
    // The line was trimmed first, so a nested list item gives the same marker as an outer one;
    // indentation is not compared.
    for (std::string_view marker : {"> ", "- ", "* ", "+ "})
        if (t.starts_with(marker)) out += "marker \"" + std::string(marker) + "\"";
    // The ^ here and the $ at the end record that a comment marker stands at the very edge of the
    // line, so text moved in front of or behind the comment changes the skeleton.
    if (t.starts_with("<!--")) out += " ^";
    // substr shortens itself at the end of the line, so the marker tests need no length check.
    // After a marker i skips its remaining bytes, the loop adding the last one. A tag is cut at
    // the first space or >, so "<b>x</b>" gives " tag <b tag </b", and attributes are not
    // compared.
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t.substr(i, 4) == "<!--") {
            out += " <!--";
            i += 3;
        } else if (t.substr(i, 3) == "-->") {
            out += " -->";
            i += 2;
        } else if (t[i] == '<' && i + 1 < t.size() &&
                   (std::isalpha(static_cast<unsigned char>(t[i + 1])) || t[i + 1] == '/')) {
            std::size_t end = t.find_first_of(" >", i + 1);
            out += " tag " + std::string(t.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i));
        }
    }
    if (t.ends_with("-->")) out += " $";
    return out;
}

// Lines with an empty skeleton are dropped, so plain text may be spread over the lines differently
// as far as this rule goes; the structural lines must agree in content and order. The loop also
// runs with start equal to the size, which ends cleanly on an empty text or after a final line
// feed.
std::vector<std::string> skeleton(std::string_view s) {
    std::vector<std::string> out;
    for (std::size_t start = 0; start <= s.size();) {
        std::size_t end = s.find('\n', start);
        if (end == std::string_view::npos) end = s.size();
        if (auto line = line_skeleton(s.substr(start, end - start)); !line.empty()) out.push_back(line);
        start = end + 1;
    }
    return out;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += (s.empty() ? "" : " / ") + l;
    return s.empty() ? "plain text" : s;
}

// The table-of-contents command skips the heading whose text equals the
// "Contents" text, so the block it inserts must carry exactly that text;
// otherwise the next run lists the old block's own heading as an entry.
std::optional<Complaint> check_contents_heading(const CatalogUnderTest& catalog) {
    // Both texts must be in use by the code for the comparison to mean anything; without them, or
    // without a key set at all, there is nothing to report.
    constexpr std::string_view block_key = "## Contents\n\n", title_key = "Contents";
    if (catalog.code_keys == nullptr || !catalog.code_keys->contains(std::string(block_key)) ||
        !catalog.code_keys->contains(std::string(title_key)))
        return std::nullopt;
    // An empty or missing value shows the English text.
    auto shown = [&](std::string_view key) {
        for (const auto& [k, v] : catalog.entries)
            if (k == key && !v.empty()) return v;
        return std::string(key);
    };
    const std::string block = shown(block_key), title = shown(title_key);
    // heading is a view into block, which is why block is a named local. Blanks, the # signs and
    // the blanks after them are removed in turn, so "## Inhalt" is compared as "Inhalt". The match
    // with the title is then exact, including case.
    std::string_view heading = std::string_view(block).substr(0, block.find('\n'));
    auto is_blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!heading.empty() && is_blank(heading.front())) heading.remove_prefix(1);
    while (!heading.empty() && heading.front() == '#') heading.remove_prefix(1);
    while (!heading.empty() && is_blank(heading.front())) heading.remove_prefix(1);
    while (!heading.empty() && is_blank(heading.back())) heading.remove_suffix(1);
    if (heading == title) return std::nullopt;
    return Complaint{CatalogRule::Markup, catalog.code, std::string(block_key),
                     "table-of-contents heading \"" + std::string(heading) + "\" differs from the \"Contents\" text \"" +
                         title + "\"; the command would list its own heading"};
}

std::vector<Complaint> check_markup(const CatalogUnderTest& catalog) {
    // The entries are compared one by one here, while the contents heading needs two entries at
    // once and so is checked afterwards, outside each_value.
    auto out = each_value(catalog, CatalogRule::Markup, [](const std::string& key, const std::string& value) {
        std::vector<std::string> what;
        auto want = skeleton(key), got = skeleton(value);
        if (want != got) what.push_back("Markdown/HTML skeleton [" + joined(got) + "] instead of [" + joined(want) + "]");
        return what;
    });
    if (auto complaint = check_contents_heading(catalog)) out.push_back(std::move(*complaint));
    return out;
}

// ---- KeptNames --------------------------------------------------------

// Longer names first: "Claude Code" is taken before "Claude".
constexpr std::string_view KEPT_NAMES[] = {
    "ANTHROPIC_API_KEY", "OPENAI_API_KEY", "Claude Code", "BrindleWick", "brindlewick", "ChatGPT", "Anthropic",
    "OpenAI", "Claude", "Codex", "claude", "codex", "API", "CLI", "CUPS", "tag:", "path:", "title:", ".trash",
    "max_tokens", "stop_reason", "https://", "http://", "localhost", "mailto", "macOS", "Noto Sans", "HTML", "PDF",
    "MiB",
};

// In the C locale the bytes of non-ASCII letters are not word bytes, so a kept name with a Korean
// or Japanese ending directly attached still counts as a whole word.
bool is_word_byte(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Occurrences of `name` as a whole word; each is blanked out of `s` so that
// shorter names inside it are not counted again.
std::size_t take_name(std::string& s, std::string_view name) {
    // A border is tested only where the name itself has a word byte at that side: "tag:" is found
    // in "tag:work", but "API" is not found in "APIs". The fill byte is not a word byte and takes
    // up the same length, so offsets stay valid and neighbouring names still see a border.
    std::size_t count = 0;
    for (std::size_t at = s.find(name); at != std::string::npos; at = s.find(name, at + 1)) {
        bool left = at == 0 || !is_word_byte(name.front()) || !is_word_byte(s[at - 1]);
        std::size_t end = at + name.size();
        bool right = end == s.size() || !is_word_byte(name.back()) || !is_word_byte(s[end]);
        if (!left || !right) continue;
        std::fill(s.begin() + static_cast<std::ptrdiff_t>(at), s.begin() + static_cast<std::ptrdiff_t>(end), '\x01');
        ++count;
    }
    return count;
}

std::vector<Complaint> check_kept_names(const CatalogUnderTest& catalog) {
    return each_value(catalog, CatalogRule::KeptNames, [](const std::string& key, const std::string& value) {
        std::vector<std::string> what;
        std::string k = key, v = value;
        // Each name is blanked in both copies, even when the key lacks it. With the key "Claude"
        // and the value "Claude Code", the longer name is taken from the value first, so "Claude"
        // is then reported as lost. Only presence is compared; a name may occur more or less often
        // than in the key.
        for (auto name : KEPT_NAMES) {
            bool in_key = take_name(k, name) > 0;
            // take_name stands first in the condition because it also blanks the value; behind
            // in_key it would be skipped for names the key does not have.
            if (take_name(v, name) == 0 && in_key) {
                std::string why = "lost \"" + std::string(name) + "\"";
                if (name == "BrindleWick" && key.find("Getting started") != std::string::npos)
                    why += " (start-up opens the note whose title contains it)";
                what.push_back(why);
            }
        }
        return what;
    });
}

// ---- OwnScript --------------------------------------------------------

// Letters each Latin-script language writes beyond ASCII (lower case; the
// upper case is derived), the letters or common words of which at least one
// must occur somewhere in the catalog, and extra letters refused with a hint.
struct LatinLetters {
    std::string_view code;
    std::string_view letters;      // empty with any_latin: every Latin letter is fine
    std::string_view distinctive;  // any of these letters …
    std::vector<std::string_view> words;  // … or any of these words proves the language
    bool any_latin = false;
};

// Built once, on first use, and kept until the program ends, so pointers to its rows stay valid. A
// row needs a distinctive letter or a word: with neither, the test in check_own_script would
// report any catalog that has entries.
const std::vector<LatinLetters>& latin_letters() {
    static const std::vector<LatinLetters> table = {
        {"af", "áéèêëíîïóôöúûüýŉ", "êëôîûï", {"nie"}},
        {"az", "çəğıöşüİ", "əğış", {}},
        {"eu", "ñçü", "", {"eta", "ez", "da", "dira", "edo", "ezin", "dago"}},
        {"ca", "àèéíïòóúüç·", "àèòçï·", {}},
        {"hr", "čćđšž", "čćđšž", {}},
        {"cs", "áčďéěíňóřšťúůýž", "ěřů", {}},
        {"da", "æøåé", "æøå", {}},
        {"nl", "áéíóúàèëïöüêç", "ëï", {"niet", "het", "een", "wordt"}},
        {"et", "äöõüšž", "õäöü", {}},
        {"fil", "ñ", "", {"ang", "ng", "mga", "hindi", "sa"}},
        {"fi", "äöåšž", "äö", {}},
        {"fr", "àâæçéèêëîïôœùûüÿ", "éèêàçù", {}},
        {"gl", "áéíóúñüï", "ñáéíóú", {}},
        {"de", "äöüßé", "äöüß", {}},
        {"hu", "áéíóöőúüű", "őű", {}},
        {"is", "áéíóúýþæöð", "þðæ", {}},
        {"id", "", "", {"tidak", "yang", "dengan", "untuk"}},
        {"it", "àèéìíîòóùú", "àèéìòù", {}},
        {"lv", "āčēģīķļņšūž", "āēīūķļņģ", {}},
        {"lt", "ąčęėįšųūž", "ąęėįų", {}},
        {"ms", "", "", {"tidak", "tiada", "yang", "dengan", "untuk"}},
        {"nb", "æøåéóòô", "æøå", {}},
        {"nn", "æøåéóòô", "æøå", {}},
        {"pl", "ąćęłńóśźż", "ąćęłńśźż", {}},
        {"pt", "áâãàçéêíóôõú", "ãõçâêô", {}},
        {"ro", "ăâîșț", "ăâîșț", {}},
        {"sk", "áäčďéíĺľňóôŕšťúýž", "ľĺŕôäň", {}},
        {"sl", "čšžćđ", "čšž", {}},
        {"es", "áéíóúñüª", "ñáéíóú", {}},
        {"sw", "", "", {"ya", "kwa", "na", "haiwezi", "imeshindwa"}},
        {"sv", "åäöé", "åäö", {}},
        {"tr", "çğıöşüâîûİ", "ğış", {}},
        {"uz", "", "ʻ", {}},
        {"vi", "", "ăâđêôơư", {}, true},
    };
    return table;
}

// Cyrillic letters a language does not write (lower case; the upper case is
// derived), and the letters of which at least one must occur in its catalog:
// a Ukrainian text with Russian ы, or Serbian with я, is the wrong language.
struct CyrillicLetters {
    std::string_view code;
    std::string_view refused;
    std::string_view distinctive;
};

constexpr CyrillicLetters CYRILLIC_LETTERS[] = {
    {"ru", "іїєґђјљњћџўәғқңөұүһ", "ыэё"},
    {"uk", "ыэёъђјљњћџўәғқңөұүһ", "іїєґ"},
    {"bg", "ыэёіїєґђјљњћџўәғқңөұүһ", "ъ"},
    {"sr", "яюйщъыэёьіїєґўәғқңөұүһ", "ђјљњћџ"},
    {"kk", "їєґђјљњћџў", "әғқңөұүһ"},
};

// Null means there is no row for the code; the callers then accept all Cyrillic letters and skip
// the test for distinctive ones.
const CyrillicLetters* cyrillic_letters_of(std::string_view code) {
    for (const auto& l : CYRILLIC_LETTERS)
        if (l.code == code) return &l;
    return nullptr;
}

const LatinLetters* latin_letters_of(std::string_view code) {
    for (const auto& l : latin_letters())
        if (l.code == code) return &l;
    return nullptr;
}

// Decodes the set on the way, so whole characters are compared and not single bytes. An empty set
// contains nothing.
bool contains_char(std::string_view set, char32_t c) {
    for (std::size_t pos = 0; pos < set.size();)
        if (text::decode_next(set, pos) == c) return true;
    return false;
}

// The character is tried as it stands before its lower case. Turkish İ needs this: its simple
// lower case is the ASCII letter i, which is not in the table, so İ is listed there itself.
bool letter_of(const LatinLetters& l, char32_t c) {
    if (c < 0x80 || l.any_latin) return true;
    return contains_char(l.letters, c) || contains_char(l.letters, static_cast<char32_t>(u_tolower(static_cast<UChar32>(c))));
}

// Characters that exist in only one of the two Chinese writing standards.
constexpr std::string_view SIMPLIFIED_ONLY =
    "设档与开关体个这为们将说语区视输务动应无载删复录题标颜结页预览导编辑键钥码错误网络连选项帮认证换贴图线间储夹记笔显"
    "执请时确讯还没从过长门单级称钉签";
constexpr std::string_view TRADITIONAL_ONLY =
    "設檔與開關體個這為們將說語區視輸務動應無載刪復錄題標顏結頁預覽導編輯鍵鑰碼錯誤網絡連選項幫認證換貼圖線間儲夾記筆顯"
    "執請時確訊還沒從過長門單級稱釘簽籤";

// Both Chinese scripts give Han, so the script alone cannot tell them apart; own_script_problems
// uses the two character lists above for that. Japanese needs three scripts, since its ordinary
// text mixes them.
std::vector<UScriptCode> own_scripts(Script script) {
    switch (script) {
        case Script::Latin: return {USCRIPT_LATIN};
        case Script::Cyrillic: return {USCRIPT_CYRILLIC};
        case Script::Greek: return {USCRIPT_GREEK};
        case Script::Arabic: return {USCRIPT_ARABIC};
        case Script::Hebrew: return {USCRIPT_HEBREW};
        case Script::Devanagari: return {USCRIPT_DEVANAGARI};
        case Script::Bengali: return {USCRIPT_BENGALI};
        case Script::Tamil: return {USCRIPT_TAMIL};
        case Script::Telugu: return {USCRIPT_TELUGU};
        case Script::Thai: return {USCRIPT_THAI};
        case Script::Myanmar: return {USCRIPT_MYANMAR};
        case Script::Ethiopic: return {USCRIPT_ETHIOPIC};
        case Script::Japanese: return {USCRIPT_HAN, USCRIPT_HIRAGANA, USCRIPT_KATAKANA};
        case Script::HanSimplified:
        case Script::HanTraditional: return {USCRIPT_HAN};
        case Script::Hangul: return {USCRIPT_HANGUL};
    }
    return {};
}

// A failed lookup counts as common script, which the caller accepts inside a word of any language.
UScriptCode script_of(char32_t c) {
    UErrorCode status = U_ZERO_ERROR;
    UScriptCode sc = uscript_getScript(static_cast<UChar32>(c), &status);
    return U_FAILURE(status) ? USCRIPT_COMMON : sc;
}

// words_of and own_script_problems both split with this test, so that words of the value can be
// looked up among those of the key. Combining marks are neither letters nor digits and therefore
// end a word.
bool is_word_char(char32_t c) { return u_isalnum(static_cast<UChar32>(c)) || c == '_'; }

// The words (runs of letters and digits) of a text.
std::set<std::string> words_of(std::string_view s) {
    std::set<std::string> out;
    std::string word;
    // Runs one step past the end and supplies a space there, so a word that reaches the end of the
    // text is stored by the same branch as the others. The increment in that step is what ends the
    // loop.
    for (std::size_t pos = 0; pos <= s.size();) {
        char32_t c = pos < s.size() ? text::decode_next(s, pos) : (++pos, U' ');
        if (is_word_char(c)) {
            text::append_utf8(word, c);
        } else if (!word.empty()) {
            out.insert(word);
            word.clear();
        }
    }
    return out;
}

// The value with what may stay in any script blanked out: placeholders,
// code in backticks and the kept names.
std::string without_names(std::string_view value) {
    std::string s(value);
    // Blanks from an opening brace through the next closing one, the braces included. An opening
    // brace without a partner ends the search, and the rest stays to be judged as ordinary text.
    // The fill byte is not a word character, so text on either side does not grow together.
    for (std::size_t open = s.find('{'); open != std::string::npos; open = s.find('{', open + 1)) {
        std::size_t close = s.find('}', open);
        if (close == std::string::npos) break;
        std::fill(s.begin() + static_cast<std::ptrdiff_t>(open), s.begin() + static_cast<std::ptrdiff_t>(close + 1), '\x01');
    }
    for (std::size_t open = s.find('`'); open != std::string::npos; open = s.find('`', open + 1)) {
        std::size_t close = s.find('`', open + 1);
        if (close == std::string::npos) break;
        std::fill(s.begin() + static_cast<std::ptrdiff_t>(open), s.begin() + static_cast<std::ptrdiff_t>(close + 1), '\x01');
    }
    for (auto name : KEPT_NAMES) take_name(s, name);
    return s;
}

// Names that a value may consist of in any language: products, themes,
// fonts, keys and formats. Single letters are keys ("Ctrl+B").
bool is_name_word(std::string_view word) {
    // The word must not be empty, because its first byte is read below. Size is in bytes, so the
    // single-letter case covers ASCII only.
    static const std::set<std::string_view> names = {
        "Nord", "Solarized", "Paper", "Terminal", "Keep", "Light", "Dark", "Noto", "Sans", "Serif", "Ctrl", "Alt",
        "Shift", "Esc", "Tab", "Enter", "Cmd", "OS", "URL", "JSON", "Markdown", "Linux", "Windows", "OK"};
    if (word.size() == 1 || names.count(word)) return true;
    return word.size() <= 3 && word[0] == 'F' && std::all_of(word.begin() + 1, word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A word of the value that the English text also has is a name carried over
// ("Nord", "Solarized Light"), allowed in any script.
std::vector<std::string> own_script_problems(const CatalogUnderTest& catalog, const std::string& key,
                                             const std::string& value) {
    // Passes once over the value with the permitted parts blanked and sorts its letters into three
    // groups: the language's own, foreign ones reported singly, and Latin ones in a language of
    // another script, which are judged by whole words. The complaints are put together only after
    // the pass, since some depend on whether the value has any letter of its own.
    std::vector<std::string> what;
    const auto own = own_scripts(catalog.script);
    const bool latin_language = catalog.script == Script::Latin;
    const LatinLetters* letters = latin_language ? latin_letters_of(catalog.code) : nullptr;
    const CyrillicLetters* cyrillic = catalog.script == Script::Cyrillic ? cyrillic_letters_of(catalog.code) : nullptr;
    const auto key_words = words_of(key);
    std::string s = without_names(value);
    std::string foreign_words, foreign_letters, untranslated;
    std::string word;
    bool word_foreign = false, has_own = false;
    // Script of the word's last letter: Latin or another one (none yet).
    enum class LetterKind { None, Latin, Other } word_kind = LetterKind::None;
    // Sorts a finished Latin word. In a Korean catalog with the key "Open Nord settings", "Nord"
    // passes as a name, "settings" goes to untranslated because the key has it, and "Theme" goes
    // to foreign_words because the key does not. The state is reset even for an empty word, so
    // calling this between words does no harm.
    auto end_word = [&] {
        auto add = [&](std::string& list) { list += (list.empty() ? "\"" : ", \"") + word + "\""; };
        if (!word.empty() && word_foreign) {
            if (!key_words.count(word))
                add(foreign_words);
            else if (!is_name_word(word))
                add(untranslated);
        }
        word.clear();
        word_foreign = false;
        word_kind = LetterKind::None;
    };
    for (std::size_t pos = 0; pos <= s.size();) {
        char32_t c = pos < s.size() ? text::decode_next(s, pos) : (++pos, U' ');
        if (!is_word_char(c)) {
            end_word();
            continue;
        }
        // Digits and underscores join the word but leave word_kind alone, so they do not cause a
        // split between scripts.
        if (!u_isalpha(static_cast<UChar32>(c))) {
            text::append_utf8(word, c);
            continue;
        }
        UScriptCode sc = script_of(c);
        // Letters shared by several scripts, such as the turned comma of Uzbek or the Japanese
        // long-vowel mark, join the word without counting as own or foreign. They do not set
        // has_own either.
        if (sc == USCRIPT_COMMON || sc == USCRIPT_INHERITED) {
            text::append_utf8(word, c);
            continue;
        }
        // A name written against a word of another script ("Markdown을",
        // Thai and Burmese without spaces) is a word of its own.
        const LetterKind kind = sc == USCRIPT_LATIN ? LetterKind::Latin : LetterKind::Other;
        // Latin languages need no split, since word_foreign is not set for them and their words
        // are not reported.
        if (!latin_language && word_kind != LetterKind::None && kind != word_kind) end_word();
        word_kind = kind;
        text::append_utf8(word, c);
        bool is_own = std::find(own.begin(), own.end(), sc) != own.end();
        // A Latin language without a row in the table has no letters pointer, and then any Latin
        // letter counts as its own.
        if (latin_language && is_own && letters && !letter_of(*letters, c)) is_own = false;
        // The table of refused letters is in lower case, so the character is lowered before the
        // lookup. A refused letter is then reported singly, like one of another script.
        if (is_own && cyrillic &&
            contains_char(cyrillic->refused, static_cast<char32_t>(u_tolower(static_cast<UChar32>(c)))))
            is_own = false;
        if (is_own) {
            has_own = true;
            continue;
        }
        if (!latin_language && sc == USCRIPT_LATIN) {
            word_foreign = true;  // judged as a whole word: a name of the English text may stay
        } else if (foreign_letters.find(utf8(c)) == std::string::npos) {
            foreign_letters += utf8(c);
        }
    }
    // Letters of the English text itself belong to names carried over.
    if (!foreign_letters.empty()) {
        // The comparison is exact: é in the key excuses é in the value, but not É.
        std::string kept;
        for (std::size_t pos = 0; pos < foreign_letters.size();) {
            char32_t c = text::decode_next(foreign_letters, pos);
            if (!contains_char(key, c)) kept += utf8(c);
        }
        foreign_letters = kept;
    }
    // Words of the English text may stay inside a translated sentence; a
    // value with nothing in its own script may keep only names.
    if (!has_own && !untranslated.empty())
        what.push_back("Latin words " + untranslated + " left untranslated (only names may stay in Latin)");
    if (!foreign_words.empty())
        what.push_back("Latin words " + foreign_words + " that are neither in the English text nor kept names");
    if (!foreign_letters.empty()) {
        std::string why = "letters \"" + foreign_letters + "\" are not written in " + std::string(script_name(catalog.script)) +
                          " " + catalog.code;
        if (catalog.code == "ro" && (foreign_letters.find("ş") != std::string::npos || foreign_letters.find("ţ") != std::string::npos))
            why += " (Romanian writes ș and ț with a comma below, not a cedilla)";
        what.push_back(why);
    }
    // Looks at the value itself and not at the blanked copy, so characters inside backticks are
    // tested as well. Characters in neither list pass: 設 is reported in a Simplified catalog,
    // while 中 is not.
    if (catalog.script == Script::HanSimplified || catalog.script == Script::HanTraditional) {
        std::string_view wrong = catalog.script == Script::HanSimplified ? TRADITIONAL_ONLY : SIMPLIFIED_ONLY;
        std::string found;
        for (std::size_t pos = 0; pos < value.size();) {
            char32_t c = text::decode_next(value, pos);
            if (contains_char(wrong, c) && found.find(utf8(c)) == std::string::npos) found += utf8(c);
        }
        if (!found.empty())
            what.push_back("characters \"" + found + "\" belong to " +
                           (catalog.script == Script::HanSimplified ? "Traditional" : "Simplified") + " Chinese");
    }
    if (catalog.code == "uz") {
        // oʻ and gʻ take the turned comma U+02BB, not an apostrophe or quote.
        std::u32string chars = text::to_u32(value);
        // Three characters are needed: the letter, the mark and a letter after it. The last one
        // tells o'z, which is reported, from a quotation that ends in o and is followed by a
        // space. One complaint for a value is enough, so the loop stops at the first.
        for (std::size_t i = 0; i + 2 < chars.size(); ++i) {
            char32_t c = chars[i], mark = chars[i + 1];
            bool og = c == U'o' || c == U'O' || c == U'g' || c == U'G';
            bool wrong_mark = mark == U'\'' || mark == U'\u2018' || mark == U'\u2019' || mark == U'`' || mark == U'\u02BC';
            if (og && wrong_mark && u_isalpha(static_cast<UChar32>(chars[i + 2]))) {
                what.push_back("write oʻ and gʻ with the turned comma ʻ (U+02BB), not " + utf8(mark));
                break;
            }
        }
    }
    return what;
}

std::vector<Complaint> check_own_script(const CatalogUnderTest& catalog) {
    auto out = each_value(catalog, CatalogRule::OwnScript, [&](const std::string& key, const std::string& value) {
        return own_script_problems(catalog, key, value);
    });
    const CyrillicLetters* cyrillic = catalog.script == Script::Cyrillic ? cyrillic_letters_of(catalog.code) : nullptr;
    // A single value may well lack a distinctive letter, so this is asked of the joined values.
    // The text is lowered because the table is in lower case, and the scan stops at the first hit.
    // An empty catalog gives no evidence and is left to the other checks.
    if (cyrillic && !catalog.entries.empty()) {
        std::string all;
        for (const auto& [key, value] : catalog.entries) all += text::to_lower(value);
        bool found = false;
        for (std::size_t pos = 0; pos < all.size() && !found;)
            found = contains_char(cyrillic->distinctive, text::decode_next(all, pos));
        if (!found)
            out.push_back({CatalogRule::OwnScript, catalog.code, "",
                           "no value uses any of \"" + std::string(cyrillic->distinctive) + "\": is it this language?"});
    }
    const LatinLetters* letters = catalog.script == Script::Latin ? latin_letters_of(catalog.code) : nullptr;
    if (letters && !catalog.entries.empty()) {
        // Short Latin texts often need no letter of their own, so the
        // language shows in the catalog as a whole.
        std::string all;
        // The line feed keeps the last word of one value from running into the first of the next,
        // which would hide it from the word test. The Cyrillic test above looks only for letters
        // and does not need it.
        for (const auto& [key, value] : catalog.entries) all += text::to_lower(value) + "\n";
        bool found = false;
        for (std::size_t pos = 0; pos < all.size() && !found;)
            found = contains_char(letters->distinctive, text::decode_next(all, pos));
        auto words = words_of(all);
        // One letter or one word is enough. The words must match as a whole, so "na" is not found
        // inside "nation".
        for (auto w : letters->words) found = found || words.count(std::string(w));
        if (!found) {
            std::string what = "no value uses a letter or word of the language (";
            if (!letters->distinctive.empty()) what += "any of \"" + std::string(letters->distinctive) + "\"";
            for (std::size_t i = 0; i < letters->words.size(); ++i)
                what += (i == 0 ? (letters->distinctive.empty() ? "" : " or ") : ", ") + std::string(letters->words[i]);
            out.push_back({CatalogRule::OwnScript, catalog.code, "", what + "): is it translated?"});
        }
    }
    return out;
}

// ---- Direction ----------------------------------------------------------

// A file name (".md", ".git", ".trash") or a query filter ("tag:") inside a
// right-to-left sentence: the bidirectional algorithm gives the punctuation
// at its edge to the sentence's direction, so "md." or ":tag" is shown
// unless a left-to-right mark (U+200E) holds it to the name.
// The shaper drops every direction control from what it draws, but only the
// left-to-right mark orders the text as the catalog intends; a right-to-left
// mark, an embedding or an isolate turns the line around instead.
bool is_refused_direction_control(char32_t c) {
    return c == 0x200F || c == 0x061C || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

std::vector<Complaint> check_direction(const CatalogUnderTest& catalog) {
    // The test for refused controls applies to catalogs of both directions; the test of the
    // displayed order needs a right-to-left script. The key is not used, as a value is judged here
    // by itself.
    const bool rtl = is_rtl_script(catalog.script);
    return each_value(catalog, CatalogRule::Direction, [rtl](const std::string&, const std::string& value) {
        std::vector<std::string> what;
        for (std::size_t pos = 0; pos < value.size();) {
            const char32_t c = text::decode_next(value, pos);
            if (is_refused_direction_control(c)) {
                // The longest possible result is U+ with eight digits and the closing NUL, 11
                // bytes, so the buffer is large enough.
                char code[16];
                std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
                what.push_back(std::string("holds the direction control ") + code +
                               "; only the left-to-right mark U+200E is used");
                break;
            }
        }
        if (!rtl) return what;
        // Names are collected from the text without controls, so a mark beside or inside a name
        // does not hide it. They are then looked up in the shaped text, where a name moved apart
        // from its punctuation, such as "md." for ".md", is not found.
        const std::string plain = strip_bidi_controls(value);
        const std::string shown = shape_text(value, true);
        auto ascii_word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
        // A set, so a name that occurs several times in a value gives one complaint.
        std::set<std::string> names;
        for (std::size_t at = plain.find('.'); at != std::string::npos; at = plain.find('.', at + 1)) {
            // ".md", not the dot of "e.g." or "0.5"
            if (at > 0 && ascii_word(plain[at - 1])) continue;
            // A name takes letters, digits, underscores and hyphens after the dot. A dot with
            // nothing of that kind behind it, as at the end of a sentence, leaves end at at + 1
            // and adds no name.
            std::size_t end = at + 1;
            while (end < plain.size() && (ascii_word(plain[end]) || plain[end] == '-')) ++end;
            if (end > at + 1) names.insert(plain.substr(at, end - at));
        }
        for (std::string_view filter : {"tag:", "path:", "title:"})
            for (std::size_t at = plain.find(filter); at != std::string::npos; at = plain.find(filter, at + 1))
                if (at == 0 || !ascii_word(plain[at - 1])) names.insert(std::string(filter));
        for (const std::string& name : names)
            if (shown.find(name) == std::string::npos)
                what.push_back("\"" + name + "\" is shown out of order in the right-to-left line; hold it together with "
                               "a left-to-right mark (U+200E) on the side of its punctuation");
        return what;
    });
}

// The question mark is reached only for a value outside the enumeration. There is no default
// branch, so a compiler can warn about a rule that has no name here.
const char* rule_name(CatalogRule rule) {
    switch (rule) {
        case CatalogRule::Keys: return "keys";
        case CatalogRule::NoEmpty: return "no empty value";
        case CatalogRule::Placeholders: return "placeholders";
        case CatalogRule::WhiteSpace: return "white space";
        case CatalogRule::Symbols: return "shortcuts and symbols";
        case CatalogRule::Markup: return "markup";
        case CatalogRule::KeptNames: return "kept names";
        case CatalogRule::OwnScript: return "own script";
        case CatalogRule::Direction: return "right-to-left order";
    }
    return "?";
}

// In the order of CatalogRule.
constexpr std::vector<Complaint> (*RULE_CHECKS[])(const CatalogUnderTest&) = {
    check_keys,   check_no_empty,   check_placeholders, check_white_space, check_symbols,
    check_markup, check_kept_names, check_own_script,   check_direction,
};
// The number of checks is compared with the last rule, so this line must name whichever enumerator
// comes last. The table is not indexed by rule; its order only decides the order of the
// complaints.
static_assert(std::size(RULE_CHECKS) == static_cast<std::size_t>(CatalogRule::Direction) + 1);

}  // namespace

// An empty key stands for a complaint about the catalog as a whole. For an empty value of "Save"
// in German the line reads: de "Save": empty value (shown in English) [no empty value].
std::string describe(const Complaint& c) {
    std::string key = c.key.empty() ? "(whole catalog)" : "\"" + escaped(c.key) + "\"";
    return c.code + " " + key + ": " + c.what + " [" + rule_name(c.rule) + "]";
}

// Fills the catalog as far as the input allows and returns it even on failure. parses is set on
// the last step only, and the entries are empty on the earlier returns, so the later checks do not
// work on half a catalog.
CatalogUnderTest read_catalog(std::string_view code, std::string_view json, const std::set<std::string>& code_keys) {
    CatalogUnderTest catalog;
    catalog.code = std::string(code);
    catalog.code_keys = &code_keys;
    // The rows for English and Japanese do not count as languages with a catalog file, so a file
    // with one of their codes is reported as unknown.
    if (auto row = language_row_by_code(code); row && *row != ENGLISH_ROW && *row != JAPANESE_ROW) {
        catalog.known_code = true;
        catalog.script = LANGUAGES[*row].script;
    }
    // As the program's reader: a NUL byte would hide what follows it.
    if (json.find('\0') != std::string_view::npos) return catalog;
    std::map<std::string, int> seen;
    // Runs during parsing, the only time at which a repeated key can still be seen. Depth 1 means
    // keys of the outermost object. Comparing the count with exactly 2 notes a key once, even if
    // it occurs three times. Returning true keeps the parsed element in the document.
    auto note_keys = [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
        if (event == nlohmann::json::parse_event_t::key && depth == 1 && ++seen[parsed.get<std::string>()] == 2)
            catalog.repeated_keys.push_back(parsed.get<std::string>());
        return true;
    };
    auto doc = nlohmann::json::parse(json, note_keys, /*allow_exceptions=*/false);
    // With exceptions turned off, a syntax error shows as a discarded document and must be tested
    // before the document is used.
    if (doc.is_discarded() || !doc.is_object()) return catalog;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        // One value that is not a string voids the whole catalog, so the entries gathered before
        // it are removed again.
        if (!it.value().is_string()) {
            catalog.entries.clear();
            return catalog;
        }
        catalog.entries.emplace_back(it.key(), it.value().get<std::string>());
    }
    catalog.parses = true;
    return catalog;
}

// Complaints come out grouped by rule. A catalog that did not parse has no entries, so apart from
// an unknown code it gives just the one complaint from check_keys.
std::vector<Complaint> check_catalog(const CatalogUnderTest& catalog) {
    std::vector<Complaint> out;
    for (auto check : RULE_CHECKS)
        for (auto& c : check(catalog)) out.push_back(std::move(c));
    return out;
}

}  // namespace bw::test
