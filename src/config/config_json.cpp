// Reading and writing the settings document.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <set>

#include <nlohmann/json.hpp>

#include "config/config.h"
#include "i18n/unicode.h"

namespace bw {

const std::array<std::string_view, CONFIG_KEY_COUNT> CONFIG_KEYS = {
    "workspace", "language", "pinned_languages", "show_pinned_languages", "theme", "font_pairing",
    "font_size", "editor_font_size", "sidebar_width", "split_ratio", "last_open", "pane",
    "ignore_dirs", "provider", "api_key", "model", "openai_api_key", "openai_model",
    "openai_base_url", "claude_cli", "claude_cli_model", "codex_cli", "codex_model", "max_tokens",
    "effort", "show_thinking", "llm_panel_open", "print", "export_format", "export_dir"};

namespace {

using json = nlohmann::ordered_json;

constexpr std::array<std::string_view, 4> PRINT_KEYS = {"paper", "landscape", "text_size", "header"};

bool read_string(const json& v, std::string& out) {
    if (!v.is_string()) return false;
    out = v.get<std::string>();
    return true;
}

bool read_bool(const json& v, bool& out) {
    if (!v.is_boolean()) return false;
    out = v.get<bool>();
    return true;
}

// Any JSON number, read in double precision, then narrowed; magnitudes past
// the float range become infinities (normalisation clamps them later).
bool read_size(const json& v, float& out) {
    if (!v.is_number()) return false;
    double d = v.get<double>();
    if (std::isnan(d)) return false;
    if (d > std::numeric_limits<float>::max()) out = std::numeric_limits<float>::infinity();
    else if (d < -std::numeric_limits<float>::max()) out = -std::numeric_limits<float>::infinity();
    else out = static_cast<float>(d);
    return true;
}

// An integer written without fraction or exponent, 0 … 2^32-1.
bool read_u32(const json& v, uint32_t& out) {
    if (v.is_number_unsigned()) {
        uint64_t u = v.get<uint64_t>();
        if (u > std::numeric_limits<uint32_t>::max()) return false;
        out = static_cast<uint32_t>(u);
        return true;
    }
    if (v.is_number_integer()) {
        int64_t i = v.get<int64_t>();
        if (i < 0 || i > static_cast<int64_t>(std::numeric_limits<uint32_t>::max())) return false;
        out = static_cast<uint32_t>(i);
        return true;
    }
    return false;
}

bool read_string_list(const json& v, std::vector<std::string>& out) {
    if (!v.is_array()) return false;
    std::vector<std::string> list;
    for (const auto& item : v) {
        if (!item.is_string()) return false;
        list.push_back(item.get<std::string>());
    }
    out = std::move(list);
    return true;
}

bool read_optional_string(const json& v, std::optional<std::string>& out) {
    if (v.is_null()) {
        out.reset();
        return true;
    }
    if (!v.is_string()) return false;
    out = v.get<std::string>();
    return true;
}

bool read_optional_path(const json& v, std::optional<std::filesystem::path>& out) {
    if (v.is_null()) {
        out.reset();
        return true;
    }
    if (!v.is_string()) return false;
    out = std::filesystem::path(v.get<std::string>());
    return true;
}

// An enumeration: its stored name (or alias) as a string, or an object with
// that name as its single key and null as the value.
template <class E>
bool read_enum(const json& v, E& out, std::optional<E> (*from_name)(std::string_view)) {
    std::string name;
    if (v.is_string()) {
        name = v.get<std::string>();
    } else if (v.is_object() && v.size() == 1 && v.begin().value().is_null()) {
        name = v.begin().key();
    } else {
        return false;
    }
    auto parsed = from_name(name);
    if (!parsed) return false;
    out = *parsed;
    return true;
}

bool read_print_field(PrintOptions& p, std::size_t index, const json& v) {
    switch (index) {
        case 0: return read_enum(v, p.paper, paper_from_name);
        case 1: return read_bool(v, p.landscape);
        case 2: return read_enum(v, p.text_size, text_size_from_name);
        case 3: return read_bool(v, p.header);
    }
    return false;
}

template <std::size_t N, class Record, class ReadField>
bool read_record(const json& v, Record& record, const std::array<std::string_view, N>& keys, ReadField read_field) {
    if (v.is_object()) {
        // Repeated keys were rejected while parsing; unknown keys are skipped.
        for (auto it = v.begin(); it != v.end(); ++it) {
            for (std::size_t i = 0; i < N; ++i) {
                if (keys[i] == it.key()) {
                    if (!read_field(record, i, it.value())) return false;
                    break;
                }
            }
        }
        return true;
    }
    if (v.is_array()) {
        if (v.size() > N) return false;
        for (std::size_t i = 0; i < v.size(); ++i)
            if (!read_field(record, i, v[i])) return false;
        return true;
    }
    return false;
}

bool read_print(const json& v, PrintOptions& out) {
    PrintOptions p;
    if (!read_record(v, p, PRINT_KEYS, read_print_field)) return false;
    out = p;
    return true;
}

bool read_config_field(Config& c, std::size_t index, const json& v) {
    switch (index) {
        case 0: {
            std::string s;
            if (!read_string(v, s)) return false;
            c.workspace = std::filesystem::path(s);
            return true;
        }
        case 1: {
            std::string s;
            if (!read_string(v, s)) return false;
            c.language = language_choice_from_stored(s);
            return true;
        }
        case 2: return read_string_list(v, c.pinned_languages);
        case 3: return read_bool(v, c.show_pinned_languages);
        case 4: return read_enum(v, c.theme, theme_from_name);
        case 5: return read_enum(v, c.font_pairing, font_pairing_from_name);
        case 6: return read_size(v, c.font_size);
        case 7: return read_size(v, c.editor_font_size);
        case 8: return read_size(v, c.sidebar_width);
        case 9: return read_size(v, c.split_ratio);
        case 10: return read_optional_string(v, c.last_open);
        case 11: return read_enum(v, c.pane, pane_from_name);
        case 12: return read_string_list(v, c.ignore_dirs);
        case 13: return read_enum(v, c.provider, provider_from_name);
        case 14: return read_string(v, c.api_key);
        case 15: return read_string(v, c.model);
        case 16: return read_string(v, c.openai_api_key);
        case 17: return read_string(v, c.openai_model);
        case 18: return read_string(v, c.openai_base_url);
        case 19: return read_string(v, c.claude_cli);
        case 20: return read_string(v, c.claude_cli_model);
        case 21: return read_string(v, c.codex_cli);
        case 22: return read_string(v, c.codex_model);
        case 23: return read_u32(v, c.max_tokens);
        case 24: return read_string(v, c.effort);
        case 25: return read_bool(v, c.show_thinking);
        case 26: return read_bool(v, c.llm_panel_open);
        case 27: return read_print(v, c.print);
        case 28: return read_enum(v, c.export_format, export_format_from_name);
        case 29: return read_optional_path(v, c.export_dir);
    }
    return false;
}

// ---- writer ----

void write_string(std::string& out, std::string_view s) {
    static constexpr char HEX[] = "0123456789abcdef";
    out += '"';
    for (char ch : s) {
        auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += HEX[c >> 4];
                    out += HEX[c & 15];
                } else {
                    out += ch;
                }
        }
    }
    out += '"';
}

// Text that did not come through a UTF-8 check is repaired so the file stays
// loadable.
void write_text(std::string& out, std::string_view s) {
    if (text::is_valid_utf8(s)) write_string(out, s);
    else write_string(out, text::decode_utf8_lossy(s));
}

// Shortest text that reads back as the same float, whole values with ".0".
// A value that is not finite is written as `fallback` (a bound or the default)
// so that the next load does not fail on it.
void write_float(std::string& out, float value, float low, float high, float fallback) {
    if (std::isnan(value)) value = fallback;
    else if (std::isinf(value)) value = value > 0 ? high : low;
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    std::string_view s(buf, static_cast<std::size_t>(res.ptr - buf));
    out += s;
    if (s.find_first_of(".e") == std::string_view::npos) out += ".0";
}

void write_list(std::string& out, const std::vector<std::string>& list) {
    if (list.empty()) {
        out += "[]";
        return;
    }
    out += "[\n";
    for (std::size_t i = 0; i < list.size(); ++i) {
        out += "    ";
        write_text(out, list[i]);
        if (i + 1 < list.size()) out += ',';
        out += '\n';
    }
    out += "  ]";
}

}  // namespace

std::optional<Config> parse_config(std::string_view text) {
    // nlohmann skips a byte-order mark silently; the file must not have one.
    if (text.starts_with("\xEF\xBB\xBF")) return std::nullopt;
    if (!text::is_valid_utf8(text)) return std::nullopt;

    // Repeated keys are a fault; the parser keeps one silently, so watch the
    // key events of the objects that can matter: the document, `print` and the
    // single-key enumeration objects (depths 0 to 2). A value that is skipped
    // (under a key the record does not have, in the document or in `print`)
    // may hold any JSON: it is neither checked nor kept, so one nested a
    // million levels deep costs no stack. No field holds a container deeper
    // than depth 2, so a deeper one outside a skipped value is a fault.
    constexpr int KEPT_DEPTH = 3;
    bool duplicate = false;
    bool too_deep = false;
    int skip_level = 0;  // > 0: inside the skipped value of a key at this depth
    bool in_print = false;
    // In the array form `print` is an element, not a key; any object element
    // is treated like it, which is harmless: the only other object elements
    // are single-key enumerations, whose value must be null anyway.
    bool doc_is_array = false;
    std::vector<std::set<std::string>> keys_at_depth(KEPT_DEPTH);
    auto container_start = [&](int depth) {
        if (skip_level > 0 && depth >= skip_level) return false;
        if (depth >= KEPT_DEPTH) {
            too_deep = true;
            return false;
        }
        return true;
    };
    auto watch = [&](int depth, json::parse_event_t event, json& parsed) {
        switch (event) {
            case json::parse_event_t::object_start:
                if (!container_start(depth)) return false;
                keys_at_depth[static_cast<std::size_t>(depth)].clear();
                return true;
            case json::parse_event_t::array_start:
                if (depth == 0) doc_is_array = true;
                return container_start(depth);
            case json::parse_event_t::key: {
                if (skip_level > 0 && depth > skip_level) return false;
                skip_level = 0;
                if (depth > KEPT_DEPTH) return false;  // only reached after a fault
                const auto& k = parsed.get_ref<const std::string&>();
                if (!keys_at_depth[static_cast<std::size_t>(depth - 1)].insert(k).second) duplicate = true;
                if (depth == 1) {
                    in_print = k == "print";
                    if (std::find(CONFIG_KEYS.begin(), CONFIG_KEYS.end(), k) == CONFIG_KEYS.end()) skip_level = 1;
                } else if (depth == 2 && (in_print || doc_is_array) &&
                           std::find(PRINT_KEYS.begin(), PRINT_KEYS.end(), k) == PRINT_KEYS.end()) {
                    skip_level = 2;
                }
                return true;
            }
            default: return true;
        }
    };
    json doc = json::parse(text.begin(), text.end(), watch, /*allow_exceptions=*/false);
    if (doc.is_discarded() || duplicate || too_deep) return std::nullopt;

    Config config = default_config();
    if (!read_record(doc, config, CONFIG_KEYS, read_config_field)) return std::nullopt;
    return config;
}

std::expected<std::string, std::string> serialize_config(const Config& c) {
    const std::string& workspace = c.workspace.native();
    if (!text::is_valid_utf8(workspace) || (c.export_dir && !text::is_valid_utf8(c.export_dir->native())))
        return std::unexpected(std::string("path contains invalid UTF-8 characters"));

    std::string out;
    out.reserve(2048);
    auto key = [&](std::string_view k) {
        out += "  \"";
        out += k;
        out += "\": ";
    };
    auto next = [&] { out += ",\n"; };
    auto enum_value = [&](std::string_view name) { write_string(out, name); };
    auto boolean = [&](bool b) { out += b ? "true" : "false"; };

    out += "{\n";
    key("workspace"), write_string(out, workspace), next();
    key("language"), write_string(out, language_choice_stored(c.language)), next();
    key("pinned_languages"), write_list(out, c.pinned_languages), next();
    key("show_pinned_languages"), boolean(c.show_pinned_languages), next();
    key("theme"), enum_value(stored_name(c.theme)), next();
    key("font_pairing"), enum_value(stored_name(c.font_pairing)), next();
    key("font_size"), write_float(out, c.font_size, 10.0f, 26.0f, 14.0f), next();
    key("editor_font_size"), write_float(out, c.editor_font_size, 10.0f, 30.0f, 15.0f), next();
    key("sidebar_width"), write_float(out, c.sidebar_width, 180.0f, 560.0f, 260.0f), next();
    key("split_ratio"), write_float(out, c.split_ratio, 0.5f, 0.5f, 0.5f), next();
    key("last_open");
    if (c.last_open) write_text(out, *c.last_open);
    else out += "null";
    next();
    key("pane"), enum_value(stored_name(c.pane)), next();
    key("ignore_dirs"), write_list(out, c.ignore_dirs), next();
    key("provider"), enum_value(stored_name(c.provider)), next();
    key("api_key"), write_text(out, c.api_key), next();
    key("model"), write_text(out, c.model), next();
    key("openai_api_key"), write_text(out, c.openai_api_key), next();
    key("openai_model"), write_text(out, c.openai_model), next();
    key("openai_base_url"), write_text(out, c.openai_base_url), next();
    key("claude_cli"), write_text(out, c.claude_cli), next();
    key("claude_cli_model"), write_text(out, c.claude_cli_model), next();
    key("codex_cli"), write_text(out, c.codex_cli), next();
    key("codex_model"), write_text(out, c.codex_model), next();
    key("max_tokens"), out += std::to_string(c.max_tokens), next();
    key("effort"), write_text(out, c.effort), next();
    key("show_thinking"), boolean(c.show_thinking), next();
    key("llm_panel_open"), boolean(c.llm_panel_open), next();
    key("print");
    out += "{\n    \"paper\": ";
    enum_value(stored_name(c.print.paper));
    out += ",\n    \"landscape\": ";
    boolean(c.print.landscape);
    out += ",\n    \"text_size\": ";
    enum_value(stored_name(c.print.text_size));
    out += ",\n    \"header\": ";
    boolean(c.print.header);
    out += "\n  }";
    next();
    key("export_format"), enum_value(stored_name(c.export_format)), next();
    key("export_dir");
    if (c.export_dir) write_string(out, c.export_dir->native());
    else out += "null";
    out += "\n}";
    return out;
}

}  // namespace bw
