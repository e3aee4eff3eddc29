// The front-matter block: reading, writing and the display title chain.
#include "storage/front_matter.h"

#include <ctime>

#include "i18n/languages.h"
#include "i18n/lookup.h"
#include "i18n/unicode.h"
#include "storage/front_matter_source.h"
#include "storage/wall_clock.h"

namespace bw {

using text::trim;
using text::trim_end;
using text::trim_start;

namespace {

bool is_delimiter(std::string_view line, bool allow_dots) {
    std::string_view t = trim_end(line);
    return t == "---" || (allow_dots && t == "...");
}

std::string ascii_lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

struct LineGroup {
    std::string_view line;
    std::vector<std::string> continuation;
};

// Whether nested lines below this key line belong to it. The colour and the
// stamps are written from their fields on every save (and a recognised key
// with a plain value is read into its field), so lines kept under such a key
// would be dropped with it: below them an indented line stays a line of its
// own. Without this, an indented line written after the block's own keys
// would be taken by "color:" or "updated:" at the next read and lost at the
// save after it.
bool takes_nested_lines(std::string_view key_line) {
    std::size_t colon = key_line.find(':');
    if (colon == std::string_view::npos) return true;
    std::string_view key = trim(key_line.substr(0, colon));
    std::string_view value = trim(key_line.substr(colon + 1));
    if (key == "color" || key == "created" || key == "updated") return false;
    if (key == "title" || key == "pinned" || key == "tags")
        return value.empty() || value.front() == '|' || value.front() == '>';
    return true;
}

bool is_indented(std::string_view line) { return !line.empty() && (line[0] == ' ' || line[0] == '\t'); }
bool is_list_item(std::string_view line) { return line == "-" || line.starts_with("- "); }

// A line that belongs to the group above it in YAML: indented, or an item of
// a block list written at the key's own indentation under a "key:" line with
// no value of its own.
bool is_continuation(std::string_view line, const LineGroup& above) {
    if (line.empty() || !takes_nested_lines(above.line)) return false;
    if (is_indented(line)) return true;
    return is_list_item(line) && (above.line.ends_with(':') || !above.continuation.empty());
}

// The group as a kept line: nested lines keep their key line verbatim; a line
// without a key (no colon, or nothing before it) is kept whole, so that ": ---"
// or ": title: x" is written back as itself and cannot close the block or
// become a title.
FrontMatterExtra kept_line(LineGroup& group) {
    std::string_view line = group.line;
    std::size_t colon = line.find(':');
    std::string_view key = colon == std::string_view::npos ? std::string_view{} : trim(line.substr(0, colon));
    if (!group.continuation.empty()) {
        std::string_view value = key.empty() ? line : trim(line.substr(colon + 1));
        return {std::string(key), std::string(value), std::move(group.continuation), std::string(line)};
    }
    if (key.empty()) return {"", std::string(line), {}, {}};
    return {std::string(key), std::string(trim(line.substr(colon + 1))), {}, {}};
}

// Whether the group, written back as a kept line, starts like a nested line
// (and so would be taken by a key line written above it that takes them). A
// plain "key: value" line is written unindented and stays a line of its own.
bool written_as_nested(const LineGroup& group) {
    std::size_t colon = group.line.find(':');
    if (group.continuation.empty() && colon != std::string_view::npos) {
        std::string_view key = trim(group.line.substr(0, colon));
        if (!key.empty()) return key.starts_with("- ");
    }
    return is_indented(group.line) || is_list_item(group.line);
}

// Reads one plain key line into its field, or keeps it. Returns the anchor of
// a line the program reads into a field, else None.
FrontMatterAnchor apply_line(FrontMatter& fm, LineGroup& group) {
    std::string_view line = group.line;
    std::size_t colon = line.find(':');
    std::string_view key = colon == std::string_view::npos ? std::string_view{} : trim(line.substr(0, colon));
    std::string_view value = colon == std::string_view::npos ? std::string_view{} : trim(line.substr(colon + 1));
    auto set_optional = [&](std::optional<std::string>& field) {
        std::string v = unquote_value(value);
        if (v.empty()) field.reset();
        else field = std::move(v);
    };
    if (key == "title") {
        set_optional(fm.title);
        return FrontMatterAnchor::Title;
    }
    if (key == "created") {
        set_optional(fm.created);
        return FrontMatterAnchor::Created;
    }
    if (key == "updated") {
        set_optional(fm.updated);
        return FrontMatterAnchor::Updated;
    }
    if (key == "pinned") {
        fm.pinned = reads_as_pinned(unquote_value(value));
        return FrontMatterAnchor::Pinned;
    }
    if (key == "color") {
        std::string v = ascii_lower(trim(unquote_value(value)));
        fm.color = note_color_from_name(v).value_or(NoteColor::Default);
        return FrontMatterAnchor::Color;
    }
    if (key == "tags") {
        fm.tags = split_tags(value);
        return FrontMatterAnchor::Tags;
    }
    fm.extra.push_back(kept_line(group));
    return FrontMatterAnchor::None;
}

// Applies one group and returns what a following nested-looking line stands
// under. A key line followed by nested lines is not understood: it is kept
// whole, verbatim. Under "title", "pinned" or "tags" it still replaces what an
// earlier line of the same key gave (a value the program cannot read leaves
// the field empty), as any later line of a key does.
FrontMatterAnchor apply_group(FrontMatter& fm, LineGroup& group, FrontMatterAnchor under) {
    if (under != FrontMatterAnchor::None && written_as_nested(group)) {
        // Written exactly as read: the next save may find it nested under
        // the anchored line above it, and must then write the same text.
        std::string line(group.line);
        fm.extra.push_back(kept_line(group));
        fm.extra.back().line = std::move(line);
        fm.extra.back().anchor = under;
        return under;
    }
    if (group.continuation.empty()) return apply_line(fm, group);
    FrontMatterExtra kept = kept_line(group);
    if (kept.key == "title") fm.title.reset();
    else if (kept.key == "pinned") fm.pinned = false;
    else if (kept.key == "tags") fm.tags.clear();
    fm.extra.push_back(std::move(kept));
    return FrontMatterAnchor::None;
}

bool field_has_value(const FrontMatter& fm, std::string_view key) {
    return (key == "title" && fm.title) || (key == "pinned" && fm.pinned) || (key == "tags" && !fm.tags.empty()) ||
           (key == "created" && fm.created) || (key == "updated" && fm.updated) || key == "color";
}

// A nested value of "title", "pinned" or "tags" that a later line of the same
// key replaced.
void mark_overridden(FrontMatter& fm) {
    for (auto& e : fm.extra) {
        if (e.anchor != FrontMatterAnchor::None || e.continuation.empty()) continue;
        if ((e.key == "title" || e.key == "pinned" || e.key == "tags") && field_has_value(fm, e.key))
            e.overridden = true;
    }
}

// Whether single_line would change the value (a byte that may start what it
// replaces).
bool needs_single_line(std::string_view value) {
    for (char ch : value) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F || c == 0xC2 || c == 0xE2) return true;
    }
    return false;
}

// Titles, tags and stamps are single-line values of plain characters. A
// line break inside one would end the block early, and YAML readers refuse
// the whole block over a control character (C0 but tab, DEL, C1) or a line
// or paragraph separator, whichever way the value was set: each is written
// as a space ("\r\n" as one).
std::string single_line(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        const auto c = static_cast<unsigned char>(value[i]);
        const auto next = i + 1 < value.size() ? static_cast<unsigned char>(value[i + 1]) : 0;
        if (c == '\r' && next == '\n') {
            ++i;
            out += ' ';
        } else if ((c < 0x20 && c != '\t') || c == 0x7F) {
            out += ' ';
        } else if (c == 0xC2 && next >= 0x80 && next <= 0x9F) {  // U+0080–U+009F
            ++i;
            out += ' ';
        } else if (c == 0xE2 && next == 0x80 && i + 2 < value.size() &&
                   (static_cast<unsigned char>(value[i + 2]) == 0xA8 ||
                    static_cast<unsigned char>(value[i + 2]) == 0xA9)) {  // U+2028, U+2029
            i += 2;
            out += ' ';
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// The entries of the own keys in a block that is not YAML, found as the
// line reader groups lines: a key line at the start of a line, with the
// nested lines that follow it when it takes them.
std::vector<OwnEntry> line_entries(std::string_view block) {
    std::vector<OwnEntry> entries;
    std::size_t p = 0;
    while (p < block.size()) {
        std::size_t lf = block.find('\n', p);
        std::size_t next = lf == std::string_view::npos ? block.size() : lf + 1;
        std::string_view line = trim_end(block.substr(p, next - p));
        std::size_t colon = line.find(':');
        std::optional<OwnKey> own;
        if (!line.empty() && !is_indented(line) && colon != std::string_view::npos)
            own = own_key_named(trim(line.substr(0, colon)));
        if (!own) {
            p = next;
            continue;
        }
        OwnEntry e{*own, p, next};
        p = next;
        if (takes_nested_lines(line)) {
            const bool bare_key = trim(line.substr(colon + 1)).empty();
            while (p < block.size()) {
                lf = block.find('\n', p);
                next = lf == std::string_view::npos ? block.size() : lf + 1;
                std::string_view nested = trim_end(block.substr(p, next - p));
                std::string_view t = trim_start(nested);
                if (!t.empty() && t.front() != '#' && !is_indented(nested) && !(bare_key && is_list_item(nested))) break;
                if (!t.empty() && t.front() != '#') e.end = next;
                p = next;
            }
            p = e.end;
        }
        entries.push_back(e);
    }
    return entries;
}

void write_fixed_block(std::string& out, const FrontMatter& fm);
std::string with_crlf_line_ends(std::string_view text);

// Whether the block is exactly what the program writes for the fields it
// read: then the line reader's reading is a YAML reader's too, and a save in
// the fixed key order gives the same lines back.
bool in_own_form(const FrontMatter& fm, std::string_view text_after_bom) {
    for (const auto& e : fm.extra)
        if (e.anchor != FrontMatterAnchor::None || e.overridden || own_key_named(e.key)) return false;
    // Every note of a workspace is checked when it is scanned: one buffer
    // per thread, written into again and again.
    thread_local std::string written;
    written.clear();
    write_fixed_block(written, fm);
    if (fm.line_end == LineEnd::CrLf) return text_after_bom.starts_with(with_crlf_line_ends(written));
    return text_after_bom.starts_with(written);
}

}  // namespace

FrontMatter parse_front_matter(std::string_view full, std::size_t& body_start) {
    FrontMatter fm;
    std::size_t bom = full.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    std::string_view text = full.substr(bom);
    body_start = bom;
    std::size_t first_lf = text.find('\n');
    if (first_lf != std::string_view::npos && first_lf > 0 && text[first_lf - 1] == '\r') fm.line_end = LineEnd::CrLf;
    if (first_lf == std::string_view::npos || !is_delimiter(text.substr(0, first_lf), false)) return fm;
    // Find the closing delimiter line.
    std::size_t pos = first_lf + 1;
    std::size_t block_end = std::string_view::npos;
    std::size_t after = 0;
    while (pos < text.size()) {
        std::size_t lf = text.find('\n', pos);
        std::size_t line_end = lf == std::string_view::npos ? text.size() : lf;
        if (is_delimiter(text.substr(pos, line_end - pos), true)) {
            block_end = pos;
            after = lf == std::string_view::npos ? text.size() : lf + 1;
            break;
        }
        pos = line_end + 1;
    }
    if (block_end == std::string_view::npos) return fm;

    // Group block lines: a key line owns the nested lines that follow it.
    std::vector<LineGroup> groups;
    std::string_view block = text.substr(first_lf + 1, block_end - (first_lf + 1));
    std::size_t p = 0;
    while (p < block.size()) {
        std::size_t lf = block.find('\n', p);
        std::size_t line_end = lf == std::string_view::npos ? block.size() : lf;
        std::string_view line = trim_end(block.substr(p, line_end - p));
        p = line_end + 1;
        std::string_view stripped = trim_start(line);
        if (stripped.empty() || stripped.front() == '#') continue;
        if (!groups.empty() && is_continuation(line, groups.back())) {
            groups.back().continuation.emplace_back(line);
            continue;
        }
        groups.push_back({line, {}});
    }
    FrontMatterAnchor under = FrontMatterAnchor::Open;
    for (auto& g : groups) under = apply_group(fm, g, under);
    mark_overridden(fm);
    fm.present = true;

    // The writer puts one empty line after the block; the empty lines found
    // there are not part of the body (in a CRLF file they end with CRLF).
    const bool crlf = fm.line_end == LineEnd::CrLf;
    while (after < text.size()) {
        if (text[after] == '\n') ++after;
        else if (crlf && text.substr(after).starts_with("\r\n")) after += 2;
        else break;
    }
    body_start = bom + after;
    if (bom == 0 && in_own_form(fm, text)) return fm;

    // Another tool's block: kept as read, its own keys read as YAML reads
    // them when it is YAML, else line by line as above.
    auto source = std::make_shared<FrontMatterSource>();
    source->head = std::string(full.substr(0, body_start));
    source->close_begin = bom + block_end;
    const std::size_t block_begin = bom + first_lf + 1;
    if (auto yaml = read_yaml_block(block)) {
        set_own_fields(fm, std::move(yaml->fields));
        source->entries = std::move(yaml->entries);
        source->indent = std::move(yaml->indent);
    } else {
        source->entries = line_entries(block);
    }
    for (auto& e : source->entries) {
        e.begin += block_begin;
        e.end += block_begin;
    }
    source->read = own_fields_of(fm);
    fm.source = std::move(source);
    return fm;
}

ParsedNote parse_note_text(std::string_view text) {
    ParsedNote result;
    std::size_t body_start = 0;
    result.front_matter = parse_front_matter(text, body_start);
    result.body = std::string(text.substr(body_start));
    return result;
}

FrontMatter parse_note_text_in_place(std::string& text) {
    std::size_t body_start = 0;
    FrontMatter fm = parse_front_matter(text, body_start);
    text.erase(0, body_start);
    return fm;
}

namespace {

bool is_space_or_tab(char c) { return c == ' ' || c == '\t'; }

bool iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        if (x != b[i]) return false;
    }
    return true;
}

// Words a YAML 1.1 or 1.2 reader takes as a boolean, a null, an infinity or
// not-a-number (and the 1.1 merge and value keys), compared in any case: a
// reader that knows only some spellings still gets a string back.
bool is_yaml_word(std::string_view v) {
    static constexpr std::string_view WORDS[] = {
        "y", "n", "yes", "no", "true", "false", "on", "off", "null", "~",
        ".inf", "+.inf", "-.inf", ".nan", "<<", "=",
    };
    for (std::string_view w : WORDS)
        if (iequals(v, w)) return true;
    return false;
}

// Whether a YAML reader might take the value for a number, a date or a time:
// it starts like a number (a digit, or a dot before one, after an optional
// sign) and holds only characters that numbers, dates and times are made of
// (hexadecimal digits, "_", ".", ":", "+", "-", "x", "o", "t", "z", commas,
// which Ruby's reader takes as digit grouping in "1,000", and spaces when a
// time follows the date). YAML 1.1 floats need no digit at all: ".", "-.",
// "._5" and "._5e+3" are numbers to its readers, so a sign and a dot before
// nothing but digits, "_", "." and an exponent count too.
// Wider than any one schema's patterns on purpose: quoting a value that
// would have stayed a string does no harm.
bool looks_numeric(std::string_view v) {
    std::size_t i = v.front() == '+' || v.front() == '-' ? 1 : 0;
    if (i < v.size() && v[i] == '.' && v.find_first_not_of("0123456789_.eE+-", i) == std::string_view::npos)
        return true;
    auto digit = [&](std::size_t k) { return k < v.size() && v[k] >= '0' && v[k] <= '9'; };
    if (!digit(i) && !(i < v.size() && v[i] == '.' && digit(i + 1))) return false;
    static constexpr std::string_view NUMERIC = "0123456789abcdefABCDEF_.,:+-xXoOtTzZ ";
    if (v.find_first_not_of(NUMERIC) != std::string_view::npos) return false;
    return v.find(' ') == std::string_view::npos || v.find(':') != std::string_view::npos;
}

// Whether `value` written bare would be read back by a YAML reader as
// anything but this very string, or would break the line it stands on.
bool needs_quotes(std::string_view v, ValueContext where) {
    if (v.empty() || trim(v).size() != v.size()) return true;
    if (v.find('\n') != std::string_view::npos || v.find('\r') != std::string_view::npos) return true;
    // Some readers (PyYAML) end a plain value at a tab and then refuse the line.
    if (v.find('\t') != std::string_view::npos) return true;
    // Indicators that open something else when they start a plain value; a
    // leading ":" makes a symbol of the value in Ruby's reader (":-)").
    static constexpr std::string_view SPECIAL_FIRST = "#[]{},&*!|>%@`'\":";
    if (SPECIAL_FIRST.find(v.front()) != std::string_view::npos) return true;
    // "-", "?" and ":" start a list item, a complex key or a value when a
    // space or the end follows.
    if ((v.front() == '-' || v.front() == '?' || v.front() == ':') && (v.size() == 1 || is_space_or_tab(v[1])))
        return true;
    for (std::size_t i = 0; i < v.size(); ++i) {
        char c = v[i];
        // ": " makes a key of what stands before it; " #" starts a comment.
        if (c == ':' && (i + 1 == v.size() || is_space_or_tab(v[i + 1]))) return true;
        if (c == '#' && i > 0 && is_space_or_tab(v[i - 1])) return true;
        // Inside a flow list these end the item or the list; readers also
        // refuse a ":" or "?" inside a plain item.
        if (where == ValueContext::Flow &&
            (c == '[' || c == ']' || c == '{' || c == '}' || c == ',' || c == ':' || c == '?'))
            return true;
    }
    if (v == "---" || v == "...") return true;
    return is_yaml_word(v) || looks_numeric(v);
}

}  // namespace

namespace {

void append_quoted(std::string& out, std::string_view value, ValueContext where) {
    if (!needs_quotes(value, where)) {
        out += value;
        return;
    }
    out += '"';
    for (char c : value) {
        if (c == '\\') out += "\\\\";
        else if (c == '"') out += "\\\"";
        else out += c;
    }
    out += '"';
}

}  // namespace

std::string quote_value(std::string_view value, ValueContext where) {
    std::string out;
    out.reserve(value.size() + 2);
    append_quoted(out, value, where);
    return out;
}

std::string unquote_value(std::string_view text) {
    std::string_view t = trim(text);
    if (t.size() >= 2 && t.front() == t.back() && (t.front() == '"' || t.front() == '\'')) {
        bool dq = t.front() == '"';
        t = t.substr(1, t.size() - 2);
        if (!dq) return std::string(t);
        std::string out;
        out.reserve(t.size());
        for (std::size_t i = 0; i < t.size(); ++i) {
            if (t[i] == '\\' && i + 1 < t.size() && (t[i + 1] == '\\' || t[i + 1] == '"')) {
                out += t[i + 1];
                ++i;
            } else {
                out += t[i];
            }
        }
        return out;
    }
    return std::string(t);
}

namespace {

// Where the search for the comma ending the item at `start` begins: past its
// closing quote when the item is quoted and the quote is closed, else at the
// item itself.
std::size_t closing_quote_end(std::string_view v, std::size_t start) {
    std::size_t i = start;
    while (i < v.size() && (v[i] == ' ' || v[i] == '\t')) ++i;
    if (i >= v.size() || (v[i] != '"' && v[i] != '\'')) return start;
    const char quote = v[i];
    for (std::size_t k = i + 1; k < v.size(); ++k) {
        if (quote == '"' && v[k] == '\\') {
            ++k;
        } else if (v[k] == quote) {
            if (quote == '\'' && k + 1 < v.size() && v[k + 1] == '\'') {
                ++k;
                continue;
            }
            return k + 1;
        }
    }
    return start;
}

}  // namespace

std::vector<std::string> split_tags(std::string_view value) {
    std::string_view v = trim(value);
    if (v.size() >= 2 && v.front() == '[' && v.back() == ']') v = v.substr(1, v.size() - 2);
    std::vector<std::string> tags;
    std::size_t start = 0;
    while (start <= v.size()) {
        // A comma inside a quoted item ("1,000") belongs to the tag.
        std::size_t comma = v.find(',', closing_quote_end(v, start));
        std::size_t end = comma == std::string_view::npos ? v.size() : comma;
        std::string tag(trim(unquote_value(v.substr(start, end - start))));
        if (!tag.empty()) tags.push_back(std::move(tag));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return tags;
}

namespace {

void write_kept(std::string& out, const FrontMatterExtra& e) {
    if (!e.line.empty()) {
        out += e.line;
    } else {
        if (!e.key.empty()) {
            out += e.key;
            out += ": ";
        }
        out += e.value;
    }
    out += '\n';
    for (const auto& line : e.continuation) {
        out += line;
        out += '\n';
    }
}

// Every LF without a CR before it gets one; a CRLF stays as it is, so text
// that already has them never gets a second CR.
std::string with_crlf_line_ends(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16 + 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

void write_anchored(std::string& out, const FrontMatter& fm, FrontMatterAnchor anchor) {
    for (const auto& e : fm.extra)
        if (e.anchor == anchor) write_kept(out, e);
}

// Nested values a later line of `key` replaced, written above that line. Once
// the field has no value they go back among the other kept lines, where they
// leave it empty at the next read as they do now.
void write_overridden(std::string& out, const FrontMatter& fm, std::string_view key) {
    if (!field_has_value(fm, key)) return;
    for (const auto& e : fm.extra)
        if (e.anchor == FrontMatterAnchor::None && e.overridden && e.key == key) write_kept(out, e);
}

// A stamp in the program's own format is a timestamp to a YAML reader too,
// which is what it is: it stays bare, as every stamp was always written.
bool is_own_stamp(std::string_view v) {
    static constexpr std::string_view SHAPE = "dddd-dd-dd dd:dd:dd";
    if (v.size() != SHAPE.size()) return false;
    for (std::size_t i = 0; i < v.size(); ++i) {
        bool want_digit = SHAPE[i] == 'd';
        bool is_digit = v[i] >= '0' && v[i] <= '9';
        if (want_digit ? !is_digit : v[i] != SHAPE[i]) return false;
    }
    return true;
}

void write_scalar(std::string& out, std::string_view key, const std::optional<std::string>& value, bool stamp = false) {
    if (!value) return;
    out += key;
    out += ": ";
    std::string replaced;
    std::string_view v = *value;
    if (needs_single_line(v)) v = replaced = single_line(v);
    if (stamp && is_own_stamp(v)) out += v;
    else append_quoted(out, v, ValueContext::Block);
    out += '\n';
}

// A control character, line or paragraph separator or white space at a
// tag's end is dropped rather than written as a space: every reader keeps a
// space inside quotes, while the program trims it, and both must read the
// same tag.
std::string_view without_end_controls(std::string_view tag) {
    // The length of such a character starting at `i`, else 0.
    auto control_or_space_at = [&](std::size_t i) -> std::size_t {
        const auto byte = [&](std::size_t k) { return k < tag.size() ? static_cast<unsigned char>(tag[k]) : 0; };
        const auto c = byte(i);
        if (c <= 0x20 || c == 0x7F) return 1;
        if (c == 0xC2 && byte(i + 1) >= 0x80 && byte(i + 1) <= 0x9F) return 2;                  // C1
        if (c == 0xE2 && byte(i + 1) == 0x80 && (byte(i + 2) == 0xA8 || byte(i + 2) == 0xA9)) return 3;  // U+2028/9
        return 0;
    };
    while (!tag.empty()) {
        const std::size_t len = control_or_space_at(0);
        if (len == 0) break;
        tag.remove_prefix(len);
    }
    while (!tag.empty()) {
        // The last character is one, two or three bytes long.
        std::size_t len = 0;
        for (std::size_t n = 1; n <= 3 && n <= tag.size() && len == 0; ++n)
            if (control_or_space_at(tag.size() - n) == n) len = n;
        if (len == 0) break;
        tag.remove_suffix(len);
    }
    return tag;
}

void write_tags(std::string& out, const std::vector<std::string>& tags) {
    bool first = true;
    for (const std::string& t : tags) {
        std::string_view tag = without_end_controls(t);
        // Nothing left: readers would see an empty tag the program skips.
        if (tag.empty()) continue;
        out += first ? "tags: [" : ", ";
        first = false;
        std::string replaced;
        if (needs_single_line(tag)) tag = replaced = single_line(tag);
        append_quoted(out, tag, ValueContext::Flow);
    }
    if (!first) out += "]\n";
}

}  // namespace

namespace {

// The block in the fixed key order, delimiters and the one empty line after
// it included, with LF line ends.
void write_fixed_block(std::string& out, const FrontMatter& fm) {
    out += "---\n";
    write_anchored(out, fm, FrontMatterAnchor::Open);
    write_overridden(out, fm, "title");
    write_scalar(out, "title", fm.title);
    write_anchored(out, fm, FrontMatterAnchor::Title);
    out += "color: ";
    out += note_color_name(fm.color);
    out += '\n';
    write_anchored(out, fm, FrontMatterAnchor::Color);
    write_overridden(out, fm, "pinned");
    if (fm.pinned) out += "pinned: true\n";
    write_anchored(out, fm, FrontMatterAnchor::Pinned);
    write_overridden(out, fm, "tags");
    write_tags(out, fm.tags);
    write_anchored(out, fm, FrontMatterAnchor::Tags);
    write_scalar(out, "created", fm.created, true);
    write_anchored(out, fm, FrontMatterAnchor::Created);
    write_scalar(out, "updated", fm.updated, true);
    write_anchored(out, fm, FrontMatterAnchor::Updated);
    for (const auto& e : fm.extra) {
        // A kept line under a key that is written from its field is written
        // above (when a later line replaced it) or dropped (a nested value,
        // for instance a block list of tags, the user replaced): writing it
        // here would repeat the key and undo the field.
        if (e.anchor != FrontMatterAnchor::None || field_has_value(fm, e.key)) continue;
        write_kept(out, e);
    }
    out += "---\n\n";
}

std::string serialize_fixed_order(const FrontMatter& fm, std::string_view body) {
    std::string out;
    out.reserve(body.size() + 256);
    write_fixed_block(out, fm);
    out += body;
    if (out.back() != '\n') out += '\n';
    if (fm.line_end == LineEnd::CrLf) return with_crlf_line_ends(out);
    return out;
}

// The entry the program writes for one of its keys: nothing for a field
// without a value (a colour is always written).
std::string own_entry(const FrontMatter& fm, OwnKey key) {
    std::string out;
    switch (key) {
        case OwnKey::Title: write_scalar(out, "title", fm.title); break;
        case OwnKey::Color:
            out += "color: ";
            out += note_color_name(fm.color);
            out += '\n';
            break;
        case OwnKey::Pinned:
            if (fm.pinned) out += "pinned: true\n";
            break;
        case OwnKey::Tags: write_tags(out, fm.tags); break;
        case OwnKey::Created: write_scalar(out, "created", fm.created, true); break;
        case OwnKey::Updated: write_scalar(out, "updated", fm.updated, true); break;
    }
    return out;
}

// The entry of a field without a value, for a key given more than once: the
// last entry is the one read, and were it simply left out an earlier one
// would be read in its place (an unpinned note pinned again by an earlier
// "pinned: true"). Colour and stamps always have a value when written.
std::string_view empty_entry(OwnKey key) {
    switch (key) {
        case OwnKey::Title: return "title: \"\"\n";
        case OwnKey::Pinned: return "pinned: false\n";
        case OwnKey::Tags: return "tags: []\n";
        default: return "";
    }
}

// Whether the first line at `at` that is not blank is indented deeper than
// `indent` and is still inside the block: a line the line reader kept on its
// own, which a bare value written above it would take as its continuation.
bool indented_line_follows(std::string_view head, std::size_t at, std::size_t close, std::size_t indent) {
    while (at < close) {
        std::size_t lf = head.find('\n', at);
        if (lf == std::string_view::npos || lf > close) lf = close;
        const std::string_view line = head.substr(at, lf - at);
        const std::size_t lead = line.find_first_not_of(" \t\r");
        if (lead != std::string_view::npos) return lead > indent;
        at = lf + 1;
    }
    return false;
}

// A "key: value" entry with its bare value put in double quotes. A quoted
// value ends where its quote does, so an indented line after it stays a line
// of its own to YAML readers too (which then refuse the block, as they did
// before the save) instead of joining the value.
std::string with_quoted_value(std::string entry) {
    const std::size_t colon = entry.find(": ");
    if (colon == std::string::npos) return entry;
    const std::size_t begin = colon + 2;
    const std::size_t end = entry.find('\n', begin);
    const std::string_view value = std::string_view(entry).substr(begin, end - begin);
    if (value.empty() || value.front() == '"' || value.front() == '\'' || value.front() == '[') return entry;
    std::string quoted = "\"";
    for (char c : value) {
        if (c == '\\' || c == '"') quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    return entry.replace(begin, end - begin, quoted);
}

// The block as read with the entries of the changed fields replaced, fields
// new to the block added before its closing line, then the body. Of a key
// given twice (only a block that is not YAML has that) the last entry takes
// the new value, as the last one is what is read; earlier ones stay, and an
// empty value is written out so that none of them is read instead.
std::string serialize_spliced(const FrontMatter& fm, std::string_view body) {
    const FrontMatterSource& src = *fm.source;
    const bool crlf = fm.line_end == LineEnd::CrLf;
    const OwnFields now = own_fields_of(fm);
    auto changed = [&](OwnKey k) { return !same_field(src.read, now, k); };
    auto lines = [&](std::string text) { return crlf ? with_crlf_line_ends(text) : text; };
    std::array<std::optional<std::size_t>, OWN_KEY_NAMES.size()> last;
    std::array<int, OWN_KEY_NAMES.size()> count{};
    for (std::size_t i = 0; i < src.entries.size(); ++i) {
        last[static_cast<std::size_t>(src.entries[i].key)] = i;
        ++count[static_cast<std::size_t>(src.entries[i].key)];
    }

    std::string out;
    out.reserve(src.head.size() + body.size() + 256);
    const std::string_view head = src.head;
    // A new entry takes the indentation of the line it replaces, or of the
    // block's keys.
    auto put_entry = [&](OwnKey key, std::string_view indent, std::size_t next_line) {
        std::string entry = own_entry(fm, key);
        if (entry.empty() && count[static_cast<std::size_t>(key)] > 1) entry = empty_entry(key);
        if (!entry.empty() && indented_line_follows(head, next_line, src.close_begin, indent.size()))
            entry = with_quoted_value(std::move(entry));
        if (!entry.empty()) out += indent;
        out += lines(std::move(entry));
    };
    std::size_t pos = 0;
    for (std::size_t i = 0; i < src.entries.size(); ++i) {
        const OwnEntry& e = src.entries[i];
        if (!changed(e.key) || last[static_cast<std::size_t>(e.key)] != i) continue;
        out += head.substr(pos, e.begin - pos);
        const std::size_t lead = head.find_first_not_of(" \t", e.begin);
        put_entry(e.key, head.substr(e.begin, std::min(lead, e.end) - e.begin), e.end);
        pos = e.end;
    }
    out += head.substr(pos, src.close_begin - pos);
    for (std::size_t k = 0; k < OWN_KEY_NAMES.size(); ++k)
        if (!last[k] && changed(static_cast<OwnKey>(k))) put_entry(static_cast<OwnKey>(k), src.indent, src.close_begin);
    out += head.substr(src.close_begin);
    const std::string_view eol = crlf ? "\r\n" : "\n";
    // A closing line that ended the file has no line end of its own.
    if (!body.empty() && out.back() != '\n') out += eol;
    out += crlf ? with_crlf_line_ends(body) : std::string(body);
    if (out.back() != '\n') out += eol;
    return out;
}

}  // namespace

std::string serialize_note(const FrontMatter& fm, std::string_view body) {
    if (fm.source) return serialize_spliced(fm, body);
    return serialize_fixed_order(fm, body);
}

std::optional<std::string> first_heading_title(std::string_view body) {
    std::size_t pos = 0;
    for (int line_no = 0; line_no < 40 && pos <= body.size(); ++line_no) {
        std::size_t lf = body.find('\n', pos);
        std::size_t end = lf == std::string_view::npos ? body.size() : lf;
        std::string_view line = body.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        line = trim(line);
        if (line.size() > 1) {
            if (line.starts_with("# ")) {
                std::string_view rest = trim(line.substr(2));
                if (!rest.empty()) return std::string(rest);
            } else if (line.starts_with("##")) {
                return std::nullopt;
            }
        }
        if (lf == std::string_view::npos) break;
        pos = lf + 1;
    }
    return std::nullopt;
}

std::string fallback_title(const std::filesystem::path& path) {
    std::string name = path.filename().native();
    if (name.empty() || name == "." || name == "..")
        return std::string(lookup_translation(ui_language_row(), "無題", "Untitled"));
    std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot != 0) name.resize(dot);
    return text::decode_utf8_lossy(name);
}

std::string display_title(const FrontMatter& fm, std::string_view body, const std::filesystem::path& path) {
    // A title of spaces only (what a title of controls is saved as) names
    // nothing: the note is shown by its heading or file name instead.
    if (fm.title && !trim(*fm.title).empty()) return *fm.title;
    if (auto heading = first_heading_title(body)) return *heading;
    return fallback_title(path);
}

namespace {

std::vector<std::string> path_parts(const std::filesystem::path& p) {
    std::vector<std::string> parts;
    for (const auto& part : p) {
        const std::string& s = part.native();
        if (s.empty() || s == ".") continue;
        parts.push_back(s);
    }
    return parts;
}

}  // namespace

std::string relative_key(const std::filesystem::path& root, const std::filesystem::path& path) {
    std::vector<std::string> root_parts = path_parts(root);
    std::vector<std::string> parts = path_parts(path);
    std::size_t skip = 0;
    bool below = root_parts.size() <= parts.size();
    for (std::size_t i = 0; below && i < root_parts.size(); ++i) below = root_parts[i] == parts[i];
    if (below) skip = root_parts.size();
    std::string key;
    // A file outside the workspace keeps its absolute path: shown and
    // remembered without its leading "/" it would name a workspace note that
    // isn't there (or another one that is).
    if (!below && path.is_absolute()) {
        for (const std::string& s : path_parts(path.lexically_normal())) {
            if (s == "/") continue;
            key += '/';
            key += text::decode_utf8_lossy(s);
        }
        return key;
    }
    for (std::size_t i = skip; i < parts.size(); ++i) {
        const std::string& s = parts[i];
        if (s == "/" || s == "..") continue;
        if (!key.empty()) key += '/';
        key += text::decode_utf8_lossy(s);
    }
    return key;
}

std::string now_timestamp() {
    std::time_t now = wall_clock_now();
    std::tm local{};
    localtime_r(&now, &local);
    char buf[32];
    std::size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
    return std::string(buf, n);
}

}  // namespace bw
