// Reading the program's own keys from a block other tools wrote, with a YAML
// 1.2 reader, and finding the lines of each top-level entry.
#include <yaml-cpp/yaml.h>

#include <algorithm>

#include "i18n/unicode.h"
#include "storage/front_matter.h"
#include "storage/front_matter_source.h"

namespace bw {

std::optional<OwnKey> own_key_named(std::string_view key) {
    for (std::size_t i = 0; i < OWN_KEY_NAMES.size(); ++i)
        if (OWN_KEY_NAMES[i] == key) return static_cast<OwnKey>(i);
    return std::nullopt;
}

OwnFields own_fields_of(const FrontMatter& fm) {
    return {fm.title, fm.created, fm.updated, fm.tags, fm.pinned, fm.color};
}

void set_own_fields(FrontMatter& fm, OwnFields f) {
    fm.title = std::move(f.title);
    fm.created = std::move(f.created);
    fm.updated = std::move(f.updated);
    fm.tags = std::move(f.tags);
    fm.pinned = f.pinned;
    fm.color = f.color;
}

bool reads_as_pinned(std::string_view value) {
    // YAML 1.2's spellings of true, and the "1" and "yes" the program has
    // always taken (YAML 1.1 readers take "yes" too).
    static constexpr std::string_view PINNED[] = {"true", "True", "TRUE", "yes", "1"};
    return std::ranges::find(PINNED, value) != std::end(PINNED);
}

bool same_field(const OwnFields& a, const OwnFields& b, OwnKey key) {
    switch (key) {
        case OwnKey::Title: return a.title == b.title;
        case OwnKey::Color: return a.color == b.color;
        case OwnKey::Pinned: return a.pinned == b.pinned;
        case OwnKey::Tags: return a.tags == b.tags;
        case OwnKey::Created: return a.created == b.created;
        case OwnKey::Updated: return a.updated == b.updated;
    }
    return false;
}

namespace {

// A scalar's text; none for a null ("", "~", "null") and for a list or a map.
std::optional<std::string> scalar_text(const YAML::Node& node) {
    if (!node.IsScalar()) return std::nullopt;
    return node.Scalar();
}

// The same meaning the line reader gives each value, taken from the text a
// YAML reader decoded (escapes undone, comments and quotes gone, continued
// lines joined).
void read_value(OwnFields& f, OwnKey key, const YAML::Node& value) {
    std::optional<std::string> text = scalar_text(value);
    if (text && text->empty()) text.reset();
    switch (key) {
        case OwnKey::Title: f.title = std::move(text); break;
        case OwnKey::Created: f.created = std::move(text); break;
        case OwnKey::Updated: f.updated = std::move(text); break;
        case OwnKey::Pinned: f.pinned = text && reads_as_pinned(*text); break;
        case OwnKey::Color: {
            std::string name(text::trim(text.value_or("")));
            for (char& c : name)
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            f.color = note_color_from_name(name).value_or(NoteColor::Default);
            break;
        }
        case OwnKey::Tags:
            f.tags.clear();
            if (value.IsSequence()) {
                for (const auto& item : value) {
                    std::optional<std::string> tag = scalar_text(item);
                    if (!tag) continue;
                    std::string_view t = text::trim(*tag);
                    if (!t.empty()) f.tags.emplace_back(t);
                }
            } else if (text) {
                // One string: the program's own reading of a "tags" line, a
                // comma between tags.
                f.tags = split_tags(*text);
            }
            break;
    }
}

// Whether the block is one the YAML reader would spend long on before it
// gives up: it is fast on ordinary blocks but takes microseconds a byte on
// deep flow nesting, and refuses nesting past its own depth limit anyway.
// Such a block (and one far larger than any real front matter) is read line
// by line, which keeps every byte of it just the same.
bool too_costly_for_yaml(std::string_view block) {
    constexpr std::size_t MAX_BYTES = 1 << 20;
    constexpr int MAX_FLOW_DEPTH = 256;
    if (block.size() > MAX_BYTES) return true;
    int depth = 0;
    for (char c : block) {
        // Brackets inside quotes count too: this only sends more blocks to
        // the line reader, never fewer.
        if (c == '[' || c == '{') {
            if (++depth > MAX_FLOW_DEPTH) return true;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return false;
}

bool blank_or_comment(std::string_view line) {
    std::string_view t = text::trim(line);
    return t.empty() || t.front() == '#';
}

}  // namespace

std::optional<YamlBlock> read_yaml_block(std::string_view block) {
    // Lines are counted at LF here; a lone CR would be a line break to the
    // reader and put its line numbers off ours.
    if (too_costly_for_yaml(block)) return std::nullopt;
    for (std::size_t i = 0; i < block.size(); ++i)
        if (block[i] == '\r' && (i + 1 == block.size() || block[i + 1] != '\n')) return std::nullopt;
    std::vector<std::size_t> line_starts{0};
    for (std::size_t i = 0; i < block.size(); ++i)
        if (block[i] == '\n' && i + 1 < block.size()) line_starts.push_back(i + 1);

    YAML::Node root;
    try {
        // A second document means the reader stopped where the first one
        // could not go on (a key less indented than the ones before it).
        std::vector<YAML::Node> documents = YAML::LoadAll(std::string(block));
        if (documents.size() > 1) return std::nullopt;
        if (!documents.empty()) root = documents.front();
    } catch (const YAML::Exception&) {
        return std::nullopt;
    }
    YamlBlock out;
    if (root.IsNull()) return out;  // only comments and blank lines
    if (!root.IsMap()) return std::nullopt;

    struct Key {
        int line;
        std::optional<OwnKey> own;
    };
    std::vector<Key> keys;
    std::array<bool, OWN_KEY_NAMES.size()> seen{};
    try {
        for (auto it = root.begin(); it != root.end(); ++it) {
            const YAML::Node& key = it->first;
            // An empty key (": x") is where readers part ways; the line
            // reader keeps such a line as it is.
            if (!key.IsScalar()) return std::nullopt;
            const YAML::Mark mark = key.Mark();
            const int line = mark.line;
            if (line < 0 || static_cast<std::size_t>(line) >= line_starts.size()) return std::nullopt;
            // This reader takes a line without a colon for a key with no
            // value; to YAML readers that is an error.
            const std::size_t at = line_starts[static_cast<std::size_t>(line)];
            const std::size_t eol = block.find('\n', at);
            const std::string_view text = block.substr(at, eol == std::string_view::npos ? eol : eol - at);
            if (text.find(':', static_cast<std::size_t>(std::max(mark.column, 0))) == std::string_view::npos &&
                text.find('?') == std::string_view::npos)
                return std::nullopt;
            std::optional<OwnKey> own = own_key_named(key.Scalar());
            if (own) {
                // A key given twice is an error to YAML 1.2 readers; others
                // keep one or the other. The line reader decides instead.
                if (seen[static_cast<std::size_t>(*own)]) return std::nullopt;
                seen[static_cast<std::size_t>(*own)] = true;
                read_value(out.fields, *own, it->second);
            }
            keys.push_back({line, own});
        }
    } catch (const YAML::Exception&) {
        return std::nullopt;
    }
    // Each entry runs from its key's line to the next key's line; comments
    // and blank lines before the next key stay where they are.
    auto line_begin = [&](std::size_t k) { return k < line_starts.size() ? line_starts[k] : block.size(); };
    if (!keys.empty()) {
        const std::size_t at = line_begin(static_cast<std::size_t>(keys.front().line));
        const std::size_t lead = block.find_first_not_of(" \t", at);
        out.indent = std::string(block.substr(at, (lead == std::string_view::npos ? block.size() : lead) - at));
    }
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (i + 1 < keys.size() && keys[i + 1].line <= keys[i].line) return std::nullopt;  // {a: 1, b: 2}
        if (!keys[i].own) continue;
        const auto first = static_cast<std::size_t>(keys[i].line);
        std::size_t stop = i + 1 < keys.size() ? static_cast<std::size_t>(keys[i + 1].line) : line_starts.size();
        while (stop > first + 1 && blank_or_comment(block.substr(line_begin(stop - 1), line_begin(stop) - line_begin(stop - 1))))
            --stop;
        // What follows the key line is more indented, or a list item at its
        // indentation. Anything else here is a line this reader took into
        // the entry where YAML readers refuse it or see a key of its own.
        const std::string_view key_line = block.substr(line_begin(first), line_begin(first + 1) - line_begin(first));
        const std::size_t key_indent = key_line.find_first_not_of(" \t");
        for (std::size_t k = first + 1; k < stop; ++k) {
            const std::string_view line = block.substr(line_begin(k), line_begin(k + 1) - line_begin(k));
            if (blank_or_comment(line)) continue;
            const std::size_t indent = line.find_first_not_of(" \t");
            const std::string_view rest = line.substr(indent);
            if (indent < key_indent || (indent == key_indent && !rest.starts_with("- ") &&
                                        text::trim_end(rest) != "-"))
                return std::nullopt;
        }
        out.entries.push_back({*keys[i].own, line_begin(first), line_begin(stop)});
    }
    return out;
}

}  // namespace bw
