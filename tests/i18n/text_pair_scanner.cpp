#include "text_pair_scanner.h"

#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

namespace bw::test {

namespace {

bool is_ident(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

void skip_space(std::string_view s, std::size_t& i) {
    while (i < s.size()) {
        if (std::isspace(static_cast<unsigned char>(s[i]))) {
            ++i;
        } else if (s.substr(i, 2) == "//") {
            i = s.find('\n', i);
            if (i == std::string_view::npos) i = s.size();
        } else if (s.substr(i, 2) == "/*") {
            auto end = s.find("*/", i + 2);
            i = end == std::string_view::npos ? s.size() : end + 2;
        } else {
            break;
        }
    }
}

// One literal "…" with C++ escapes; adjacent literals are concatenated.
std::optional<std::string> read_literal(std::string_view s, std::size_t& i) {
    std::string out;
    bool any = false;
    for (;;) {
        skip_space(s, i);
        if (i >= s.size() || s[i] != '"') break;
        any = true;
        ++i;
        while (i < s.size() && s[i] != '"') {
            char c = s[i++];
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
                case '0': out.push_back('\0'); break;
                default: out.push_back(e); break;  // \" \\ \'
            }
        }
        if (i >= s.size()) return std::nullopt;
        ++i;
    }
    if (!any) return std::nullopt;
    return out;
}

// Skips one argument expression up to the top-level comma.
bool skip_argument(std::string_view s, std::size_t& i) {
    int depth = 0;
    while (i < s.size()) {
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
        if (c == '"') {
            if (!read_literal(s, i)) return false;
            continue;
        }
        ++i;
    }
    return false;
}

}  // namespace

std::vector<ScannedPair> scan_text_pairs(std::string_view s) {
    struct Opener {
        std::string_view name;
        char open;
        bool skips_row;
    };
    static constexpr Opener openers[] = {
        {"tr", '(', false}, {"tr_fmt", '(', false}, {"lookup_translation", '(', true}, {"TextPair", '{', false}};
    std::vector<ScannedPair> pairs;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (!is_ident(s[i]) || (i > 0 && is_ident(s[i - 1]))) continue;
        std::size_t end = i;
        while (end < s.size() && is_ident(s[end])) ++end;
        std::string_view word = s.substr(i, end - i);
        for (const auto& opener : openers) {
            if (word != opener.name) continue;
            std::size_t j = end;
            skip_space(s, j);
            if (opener.open == '{') {  // TextPair name{"…", "…"}
                while (j < s.size() && is_ident(s[j])) ++j;
                skip_space(s, j);
            }
            if (j >= s.size() || s[j] != opener.open) break;
            ++j;
            if (opener.skips_row && !skip_argument(s, j)) break;
            auto ja = read_literal(s, j);
            if (!ja) break;
            skip_space(s, j);
            if (j >= s.size() || s[j] != ',') break;
            ++j;
            auto en = read_literal(s, j);
            if (!en) break;
            pairs.push_back({*ja, *en});
            break;
        }
        i = end - 1;
    }
    return pairs;
}

std::set<std::string> scan_english_keys(const std::filesystem::path& root) {
    std::set<std::string> keys;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        auto ext = entry.path().extension();
        if (ext != ".h" && ext != ".cpp") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        for (auto& pair : scan_text_pairs(buffer.str())) keys.insert(std::move(pair.en));
    }
    return keys;
}

}  // namespace bw::test
