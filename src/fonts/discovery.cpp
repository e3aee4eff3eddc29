/*
 * Indexes the font folders once into a map from normalized file name to path, then answers
 * requests from that map alone. A wanted font goes through match_installed_font, which scores the
 * keys and opens a file only to pick a face inside a collection. first_installed and
 * find_font_covering walk priority lists on top of it, and choose_fonts combines such lists for a
 * pairing. Nothing here keeps the map: the caller holds it, so a font added later is found only
 * after a new scan.
 */
#include "fonts/discovery.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "fonts/candidates.h"
#include "fonts/opentype.h"
#include "i18n/unicode.h"
#include "platform/paths.h"

namespace bw {
namespace fs = std::filesystem;

namespace {

// Uses the error-code form of read_symlink, so a system without a readable /proc gives nothing
// instead of an exception.
std::optional<fs::path> executable_dir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || !exe.has_parent_path()) return std::nullopt;
    return exe.parent_path();
}

// Bytes outside A–Z pass unchanged whatever the locale, so multi-byte UTF-8 sequences stay intact.
char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool is_collection_path(const fs::path& path) {
    std::string ext = path.extension().string();  // ".ttc"; empty for ".ttc" alone
    if (ext.size() != 4) return false;
    for (char& c : ext) c = ascii_lower(c);
    return ext == ".ttc" || ext == ".otc";
}

// The face of a collection whose name is the wanted one (else starts with
// it); nothing when the file cannot be read or no face qualifies.
std::optional<std::uint32_t> select_face(const fs::path& path, std::string_view face_name) {
    SharedFontBytes bytes = load_font_file(path);
    if (!bytes) return std::nullopt;
    std::string wanted = normalize_font_key(face_name);
    auto offsets = face_directory_offsets(*bytes);
    if (!offsets) return std::nullopt;
    std::vector<std::vector<std::string>> keys;
    for (std::uint32_t offset : *offsets) {
        std::vector<std::string> names;
        for (const auto& name : read_font_names(*bytes, offset)) names.push_back(normalize_font_key(name));
        // A face without names still adds an empty entry, which keeps the index in `keys` equal to
        // the face's number in the collection.
        keys.push_back(std::move(names));
    }
    for (std::size_t i = 0; i < keys.size(); ++i) {
        for (const auto& key : keys[i]) {
            if (key == wanted) return static_cast<std::uint32_t>(i);
        }
    }
    // A second pass, so an exact name in a later face beats a mere prefix in an earlier one: for
    // "notosanscjkjp", face 1 of that name wins over face 0 named "notosanscjkjpbold".
    for (std::size_t i = 0; i < keys.size(); ++i) {
        for (const auto& key : keys[i]) {
            if (key.starts_with(wanted)) return static_cast<std::uint32_t>(i);
        }
    }
    return std::nullopt;
}

}  // namespace

CjkVariant cjk_variant(Script script) {
    switch (script) {
    case Script::HanSimplified: return CjkVariant::SC;
    case Script::HanTraditional: return CjkVariant::TC;
    case Script::Hangul: return CjkVariant::KR;
    // Scripts outside CJK land here too, so their CJK fonts come from the JP lists.
    default: return CjkVariant::JP;
    }
}

// The order matters: the scan keeps the first path per key, so a system-wide font hides one of the
// same name in the user's folders.
std::vector<fs::path> font_dirs() {
    std::vector<fs::path> dirs = {"/usr/share/fonts", "/usr/local/share/fonts"};
    auto home = home_dir();
    const char* data_home = std::getenv("XDG_DATA_HOME");
    // An empty or relative value counts as unset and the home folder is used instead; a relative
    // path would depend on the working directory.
    if (data_home && *data_home && fs::path(data_home).is_absolute()) {
        dirs.push_back(fs::path(data_home) / "fonts");
    } else if (home) {
        dirs.push_back(*home / ".local/share/fonts");
    }
    if (home) dirs.push_back(*home / ".fonts");
    if (auto exe = executable_dir()) dirs.push_back(*exe / "fonts");
    return dirs;
}

InstalledFonts scan_font_dirs() {
    auto dirs = font_dirs();
    return scan_font_dirs(dirs);
}

InstalledFonts scan_font_dirs(std::span<const fs::path> dirs) {
    InstalledFonts map;
    for (const auto& dir : dirs) scan_font_dir(dir, 0, map);
    return map;
}

void scan_font_dir(const fs::path& folder, int depth, InstalledFonts& map) {
    // The starting folder is depth 0, so files in root/a/b/c/d (depth 4) are indexed and those in
    // root/a/b/c/d/e are not.
    if (depth > MAX_FONT_SCAN_DEPTH) return;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    // A folder that is missing or unreadable adds nothing and does not stop the scan of the
    // others.
    if (ec) return;
    // Listing order is the file system's; sorting by name makes which of two
    // files with one key wins the same on every machine.
    std::vector<fs::directory_entry> entries;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        entries.push_back(*it);
    }
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
    for (const auto& entry : entries) {
        std::error_code status_ec;
        // symlink_status does not follow links, so a link to a folder is not seen as a directory
        // here. That keeps a link pointing back up the tree from causing repeated scans.
        auto status = entry.symlink_status(status_ec);
        if (status_ec) continue;
        if (status.type() == fs::file_type::directory) {
            scan_font_dir(entry.path(), depth + 1, map);
            continue;
        }
        std::string name = entry.path().filename().string();
        // The key is built by decoding characters, so the name must be UTF-8. The length test
        // keeps `size() - 4` below from wrapping around.
        if (!text::is_valid_utf8(name) || name.size() < 4) continue;
        std::string ext = name.substr(name.size() - 4);
        for (char& c : ext) c = ascii_lower(c);
        if (ext != ".ttf" && ext != ".otf" && ext != ".ttc" && ext != ".otc") continue;
        std::string key = normalize_font_key(std::string_view(name).substr(0, name.size() - 4));
        // try_emplace leaves an existing entry alone: Foo.otf and Foo.ttf in one folder share the
        // key "foo", and Foo.otf, sorted first, stays.
        map.try_emplace(std::move(key), entry.path());
    }
}

std::string normalize_font_key(std::string_view name) {
    std::string out;
    std::size_t pos = 0;
    while (pos < name.size()) {
        char32_t c = text::decode_next(name, pos);
        if (!text::is_alphabetic(c) && !text::is_numeric(c)) continue;
        // One character can lower-case to several, so all of them are appended; the filter above
        // looked only at the original character.
        for (char32_t lower : text::lower_char(c)) text::append_utf8(out, lower);
    }
    return out;
}

// Scores fall into bands: 0 for equal keys, 2 to 41 for a prefix, 201 to 240 for a match further
// inside. Wanted "notosans" against "notosansregular" has 7 extra bytes and scores 8 before style
// words are counted.
std::optional<std::uint32_t> match_score(std::string_view installed, std::string_view wanted) {
    if (wanted.empty()) return std::nullopt;
    std::uint32_t score;
    // The cap of 40 keeps the bands apart: without it a very long key with the right prefix could
    // score worse than a match in the middle.
    std::uint32_t extra = installed.size() > wanted.size()
                              ? static_cast<std::uint32_t>(std::min<std::size_t>(installed.size() - wanted.size(), 40))
                              : 0;
    if (installed == wanted) {
        score = 0;
    } else if (installed.starts_with(wanted)) {
        score = 1 + extra;
    } else if (installed.find(wanted) != std::string_view::npos) {
        score = 200 + extra;
    } else {
        return std::nullopt;
    }
    // One unwanted style word outweighs both bands, so a plain font that matches only in the
    // middle (at most 240) beats a prefix match with such a word (at least 1002).
    for (std::string_view word : STYLE_WORDS) {
        if (installed.find(word) != std::string_view::npos && wanted.find(word) == std::string_view::npos) {
            score += 1000;
        }
    }
    return score;
}

std::optional<FontFile> match_installed_font(const InstalledFonts& map, const FontCandidate& candidate) {
    std::string wanted = normalize_font_key(candidate.key);
    if (wanted.empty()) return std::nullopt;
    const fs::path* best = nullptr;
    std::uint32_t best_score = 0;
    for (const auto& [key, path] : map) {
        auto score = match_score(key, wanted);
        // The strict comparison keeps the earlier key on a tie, which the map's byte order makes
        // the same on each run.
        if (score && (!best || *score < best_score)) {
            best = &path;
            best_score = *score;
        }
    }
    if (!best) return std::nullopt;
    if (!candidate.face_name.empty() && is_collection_path(*best)) {
        auto face = select_face(*best, candidate.face_name);
        // When the best file lacks the wanted face the candidate fails as a whole; the next-best
        // file is not tried.
        if (!face) return std::nullopt;
        return FontFile{*best, *face};
    }
    // A file that is not a collection, or a candidate without a face name, uses face 0.
    return FontFile{*best, 0};
}

// Only the best match of each candidate is tested. A file that cannot be loaded or parsed, or that
// lacks the glyph, passes the turn to the next candidate.
std::optional<FontFile> find_font_covering(const InstalledFonts& map, std::span<const FontCandidate> candidates,
                                           char32_t sample) {
    for (const auto& candidate : candidates) {
        auto font = match_installed_font(map, candidate);
        if (!font) continue;
        SharedFontBytes bytes = load_font_file(font->path);
        if (!bytes) continue;
        auto face = parse_face(*bytes, font->face_index);
        if (face && face_has_glyph(*face, sample)) return font;
    }
    return std::nullopt;
}

std::optional<FontFile> first_installed(const InstalledFonts& map, std::span<const FontCandidate> candidates) {
    for (const auto& candidate : candidates) {
        if (auto font = match_installed_font(map, candidate)) return font;
    }
    return std::nullopt;
}

std::vector<FontCandidate> cjk_candidates(CjkVariant variant,
                                          std::span<const std::span<const FontCandidate>, 4> lists) {
    // The enum value is the index, so the lists must stand in the order of CjkVariant.
    auto own = lists[static_cast<std::size_t>(variant)];
    // The copied candidates are still views, so the characters of the tables must outlive the
    // result.
    std::vector<FontCandidate> out(own.begin(), own.end());
    if (variant != CjkVariant::JP) {
        auto jp = lists[static_cast<std::size_t>(CjkVariant::JP)];
        out.insert(out.end(), jp.begin(), jp.end());
    }
    return out;
}

ChosenFonts choose_fonts(const InstalledFonts& map, FontPairing pairing, Script script) {
    CjkVariant v = cjk_variant(script);
    // Relies on the order of Script: a value declared at or after Japanese counts as CJK here.
    bool cjk_script = static_cast<std::uint8_t>(script) >= static_cast<std::uint8_t>(Script::Japanese);
    auto sans = cjk_candidates(v, CJK_SANS_FONTS);
    auto serif = cjk_candidates(v, CJK_SERIF_FONTS);
    auto mono = cjk_candidates(v, CJK_MONO_FONTS);
    // "A, then B": B is tried only when nothing of A is installed.
    auto either = [&](std::span<const FontCandidate> a, std::span<const FontCandidate> b) {
        auto font = first_installed(map, a);
        return font ? font : first_installed(map, b);
    };
    ChosenFonts out;
    switch (pairing) {
    case FontPairing::Auto:  // resolved by the caller; read as Gothic
    case FontPairing::Gothic:
        // For a CJK script latin_font stays empty here, while Mincho and LatinFirst fill it for
        // every script.
        if (!cjk_script) out.latin_font = first_installed(map, LATIN_SANS_FONTS);
        out.ui_font = first_installed(map, sans);
        out.mono_font = either(LATIN_MONO_FONTS, mono);
        break;
    case FontPairing::Mincho:
        out.latin_font = first_installed(map, LATIN_SERIF_FONTS);
        // Without an installed serif CJK font the interface falls back to the sans list.
        out.ui_font = either(serif, sans);
        out.mono_font = either(LATIN_MONO_FONTS, mono);
        break;
    case FontPairing::Mono:
        if (!cjk_script) out.latin_font = first_installed(map, LATIN_MONO_FONTS);
        out.ui_font = either(mono, sans);
        // Reversed from the other pairings: a CJK monospace font comes before the Latin ones.
        out.mono_font = either(mono, LATIN_MONO_FONTS);
        break;
    case FontPairing::LatinFirst:
        out.latin_font = first_installed(map, LATIN_SANS_FONTS);
        out.ui_font = first_installed(map, sans);
        out.mono_font = either(LATIN_MONO_FONTS, mono);
        break;
    }
    // Taken from the sans list for each pairing, so it can differ from ui_font under Mincho and
    // Mono.
    out.cjk_font = first_installed(map, sans);
    return out;
}

std::optional<FontFile> find_script_fallback_font(const InstalledFonts& map, Script script) {
    auto entry = script_fallback(script);
    if (!entry) return std::nullopt;
    return find_font_covering(map, entry->candidates, entry->sample);
}

}  // namespace bw
