// The front-matter block: reading, writing and the display title chain.
#include "storage/front_matter.h"

#include <ctime>

#include "i18n/languages.h"
#include "i18n/lookup.h"
#include "i18n/unicode.h"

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

// A line that belongs to the group above it in YAML: indented, or an item of
// a block list written at the key's own indentation under a "key:" line with
// no value of its own.
bool is_continuation(std::string_view line, const LineGroup& above) {
    if (line.empty() || !takes_nested_lines(above.line)) return false;
    if (line[0] == ' ' || line[0] == '\t') return true;
    bool list_item = line == "-" || line.starts_with("- ");
    return list_item && (above.line.ends_with(':') || !above.continuation.empty());
}

void apply_line(FrontMatter& fm, std::string_view line) {
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
        fm.extra.push_back({"", std::string(line), {}, {}});
        return;
    }
    std::string_view key = trim(line.substr(0, colon));
    std::string_view value = trim(line.substr(colon + 1));
    auto set_optional = [&](std::optional<std::string>& field) {
        std::string v = unquote_value(value);
        if (v.empty()) field.reset();
        else field = std::move(v);
    };
    if (key == "title") {
        set_optional(fm.title);
    } else if (key == "created") {
        set_optional(fm.created);
    } else if (key == "updated") {
        set_optional(fm.updated);
    } else if (key == "pinned") {
        std::string v = unquote_value(value);
        fm.pinned = v == "1" || v == "yes" || v == "true";
    } else if (key == "color") {
        std::string v = ascii_lower(trim(unquote_value(value)));
        fm.color = note_color_from_name(v).value_or(NoteColor::Default);
    } else if (key == "tags") {
        fm.tags = split_tags(value);
    } else {
        fm.extra.push_back({std::string(key), std::string(value), {}, {}});
    }
}

// A key line followed by nested lines is not understood: it is kept whole,
// verbatim, and none of its value is interpreted.
void apply_group(FrontMatter& fm, LineGroup& group) {
    if (group.continuation.empty()) {
        apply_line(fm, group.line);
        return;
    }
    std::size_t colon = group.line.find(':');
    if (colon == std::string_view::npos) {
        fm.extra.push_back({"", std::string(group.line), std::move(group.continuation), std::string(group.line)});
    } else {
        fm.extra.push_back({std::string(trim(group.line.substr(0, colon))),
                            std::string(trim(group.line.substr(colon + 1))), std::move(group.continuation),
                            std::string(group.line)});
    }
}

// Titles, tags and stamps are single-line values; a break inside one would
// end the block early, so it is written as a space.
std::string single_line(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        if (c == '\r') {
            if (i + 1 < value.size() && value[i + 1] == '\n') ++i;
            out += ' ';
        } else if (c == '\n') {
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

FrontMatter parse_front_matter(std::string_view full, std::size_t& body_start) {
    FrontMatter fm;
    std::size_t bom = full.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    std::string_view text = full.substr(bom);
    body_start = bom;
    std::size_t first_lf = text.find('\n');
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
    for (auto& g : groups) apply_group(fm, g);
    fm.present = true;

    while (after < text.size() && text[after] == '\n') ++after;
    body_start = bom + after;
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

std::string quote_value(std::string_view value) {
    bool bare = !value.empty() && trim(value).size() == value.size();
    if (bare) {
        static constexpr std::string_view SPECIAL_FIRST = "#[{&*!|>%@`'\"";
        if (SPECIAL_FIRST.find(value.front()) != std::string_view::npos) bare = false;
        else if (value.find(": ") != std::string_view::npos || value.back() == ':') bare = false;
        else if (value.find('\n') != std::string_view::npos) bare = false;
    }
    if (bare) return std::string(value);
    std::string out;
    out.reserve(value.size() + 2);
    out += '"';
    for (char c : value) {
        if (c == '\\') out += "\\\\";
        else if (c == '"') out += "\\\"";
        else out += c;
    }
    out += '"';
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

std::vector<std::string> split_tags(std::string_view value) {
    std::string_view v = trim(value);
    if (v.size() >= 2 && v.front() == '[' && v.back() == ']') v = v.substr(1, v.size() - 2);
    std::vector<std::string> tags;
    std::size_t start = 0;
    while (start <= v.size()) {
        std::size_t comma = v.find(',', start);
        std::size_t end = comma == std::string_view::npos ? v.size() : comma;
        std::string tag(trim(unquote_value(v.substr(start, end - start))));
        if (!tag.empty()) tags.push_back(std::move(tag));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return tags;
}

std::string serialize_note(const FrontMatter& fm, std::string_view body) {
    std::string out;
    out.reserve(body.size() + 256);
    out += "---\n";
    if (fm.title) {
        out += "title: ";
        out += quote_value(single_line(*fm.title));
        out += '\n';
    }
    out += "color: ";
    out += note_color_name(fm.color);
    out += '\n';
    if (fm.pinned) out += "pinned: true\n";
    if (!fm.tags.empty()) {
        out += "tags: [";
        for (std::size_t i = 0; i < fm.tags.size(); ++i) {
            if (i) out += ", ";
            out += quote_value(single_line(fm.tags[i]));
        }
        out += "]\n";
    }
    if (fm.created) {
        out += "created: ";
        out += quote_value(single_line(*fm.created));
        out += '\n';
    }
    if (fm.updated) {
        out += "updated: ";
        out += quote_value(single_line(*fm.updated));
        out += '\n';
    }
    for (const auto& e : fm.extra) {
        // A nested value kept under a key that is now written from its field
        // (for instance a block list of tags replaced by new tags) is dropped:
        // writing both would repeat the key.
        const std::string& k = e.key;
        if ((k == "title" && fm.title) || k == "color" || (k == "pinned" && fm.pinned) ||
            (k == "tags" && !fm.tags.empty()) || (k == "created" && fm.created) || (k == "updated" && fm.updated))
            continue;
        if (!e.continuation.empty() && !e.line.empty()) {
            out += e.line;
        } else {
            if (!k.empty()) {
                out += k;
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
    out += "---\n\n";
    out += body;
    if (out.back() != '\n') out += '\n';
    return out;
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
    if (fm.title && !fm.title->empty()) return *fm.title;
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
    for (std::size_t i = skip; i < parts.size(); ++i) {
        const std::string& s = parts[i];
        if (s == "/" || s == "..") continue;
        if (!key.empty()) key += '/';
        key += text::decode_utf8_lossy(s);
    }
    return key;
}

std::string now_timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[32];
    std::size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
    return std::string(buf, n);
}

}  // namespace bw
