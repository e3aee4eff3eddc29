/*
 * Works out and checks the paths an export uses. A note's title is turned into a proposed file
 * name, a typed path is either accepted or refused with a reason, and an accepted target gets a
 * part file name in its own folder to be renamed from. The proposal repairs what it can, whereas
 * the check of typed text changes nothing but surrounding white space. The list of browsers and
 * the choice among them are also here.
 */
#include "print/export/export_paths.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "i18n/unicode.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/random.h"

namespace bw {

namespace {

// Counted in bytes and before the extension is added, which leaves room within Linux's 255-byte
// name limit for the extension and the part file's suffix.
constexpr std::size_t NAME_BYTE_LIMIT = 150;
constexpr std::string_view RESERVED = "<>:\"|?*";

// Works on code points, because the C1 controls take two bytes in UTF-8 and a byte-wise test would
// miss them.
bool has_control_char(std::string_view s) { return std::ranges::any_of(text::to_u32(s), text::is_control); }

std::string ascii_lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string ascii_upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

void strip_trailing_dots_and_spaces(std::string& s) {
    while (!s.empty() && (s.back() == '.' || s.back() == ' ')) s.pop_back();
}

bool is_dir(const std::filesystem::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool is_regular(const std::filesystem::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Names that Windows reserves for devices; a file carrying one elsewhere is
// unusable there, so the proposal avoids them everywhere.
bool is_device_name(std::string_view stem) {
    std::string up = ascii_upper(stem);
    if (up == "CON" || up == "PRN" || up == "AUX" || up == "NUL") return true;
    return up.size() == 4 && (up.starts_with("COM") || up.starts_with("LPT")) && up[3] >= '0' && up[3] <= '9';
}

std::string_view extension_for(bool pdf) { return pdf ? "pdf" : "html"; }

}  // namespace

const std::vector<PdfBrowser>& pdf_browser_candidates() {
    // Listed in order of preference, since the search takes the first one that exists. The static
    // list is built once, so the returned reference stays valid.
    static const std::vector<PdfBrowser> candidates = {
        {"Google Chrome", "/usr/bin/google-chrome"},
        {"Google Chrome", "/usr/bin/google-chrome-stable"},
        {"Microsoft Edge", "/usr/bin/microsoft-edge"},
        {"Chromium", "/usr/bin/chromium"},
        {"Chromium", "/snap/bin/chromium"},
        {"Brave", "/usr/bin/brave-browser"},
    };
    return candidates;
}

std::optional<PdfBrowser> find_pdf_browser(const std::vector<PdfBrowser>& candidates) {
    // stat follows links, so a linked launcher counts as installed. The path is returned as
    // listed, not resolved, and the export job relies on that to recognise a browser under /snap.
    for (const auto& c : candidates)
        if (is_regular(c.path)) return c;
    return std::nullopt;
}

std::filesystem::path default_export_dir() {
    auto home = home_dir();
    if (!home) return ".";
    for (const char* sub : {"Downloads", "Documents"})
        if (is_dir(*home / sub)) return *home / sub;
    return *home;
}

std::string default_export_file_name(std::string_view title, ExportFormat format) {
    std::string name;
    for (char32_t c : text::to_u32(title)) {
        // What a file name never holds is left out, as from a note's file
        // name, by the rule the dialog refuses a typed name with; controls
        // among it (DEL, C1) become '_' below, as the C0 controls do.
        if (text::is_dropped_from_names(c) && !text::is_control(c)) continue;
        // Replaced one for one: "a/b:c" becomes "a_b_c". The reserved set is ASCII, so the range
        // test comes before the cast to char, which would cut a larger code point down to some
        // unrelated byte.
        bool bad = text::is_control(c) || c == '/' || c == '\\' ||
                   (c < 0x80 && RESERVED.find(static_cast<char>(c)) != std::string_view::npos);
        text::append_utf8(name, bad ? U'_' : c);
    }
    // A leading dot would hide the file (".NET notes.html"), as it would a
    // note's file: leading dots go, and the spaces they leave.
    std::string_view shown = text::trim(name);
    while (!shown.empty() && shown.front() == '.') shown = text::trim(shown.substr(1));
    // `shown` points into `name`, so a separate string is made before `name` is overwritten.
    name = std::string(shown);
    strip_trailing_dots_and_spaces(name);
    if (name.size() > NAME_BYTE_LIMIT) {
        // Steps back to the start of a character. With one ASCII letter followed by three-byte
        // characters, the boundaries are 1, 4, … 148, 151, so the cut falls at 148. Cutting may
        // expose a dot or space at the end, hence the second strip.
        std::size_t cut = NAME_BYTE_LIMIT;
        while (cut > 0 && !text::is_char_boundary(name, cut)) --cut;
        name.resize(cut);
        strip_trailing_dots_and_spaces(name);
    }
    if (name.find_first_not_of("_.") == std::string::npos) {
        name = "note";
    } else if (is_device_name(std::string_view(name).substr(0, name.find('.')))) {
        name.insert(0, "_");
    }
    return name + "." + std::string(extension_for(format == ExportFormat::Pdf));
}

bool has_reserved_name_chars(std::string_view name) {
    return name.find_first_of(RESERVED) != std::string_view::npos;
}

std::expected<std::filesystem::path, std::string> validate_export_path(std::string_view typed, bool pdf) {
    std::string_view t = text::trim(typed);
    if (t.empty() || has_control_char(t)) return std::unexpected("empty or invalid path");
    if (t.front() != '/') return std::unexpected("not an absolute path");
    std::filesystem::path path{std::string(t)};
    // A path ending in a slash has an empty file name, so "/tmp/" is refused here.
    std::string name = path.filename().string();
    if (name.empty() || name == "." || name == ".." || !text::is_valid_utf8(name))
        return std::unexpected("no file name");
    std::string lower = ascii_lower(name);
    bool ext_ok = pdf ? lower.ends_with(".pdf") : (lower.ends_with(".html") || lower.ends_with(".htm"));
    if (!ext_ok) return std::unexpected("wrong extension");
    // Direction controls and separators in the name would make it show
    // reversed or broken wherever it is listed.
    if (name.rfind('.') == 0 || has_reserved_name_chars(name) || text::without_name_invisibles(name) != name)
        return std::unexpected("invalid file name");
    if (!path.has_parent_path()) return std::unexpected("no folder");
    // The folder must already exist; it is not created. An existing file at the path is accepted,
    // and asking about it is left to start_export.
    if (!is_dir(path.parent_path())) return std::unexpected("folder does not exist");
    if (is_dir(path)) return std::unexpected("a folder has that name");
    return path;
}

std::string set_export_extension(std::string_view text, bool pdf) {
    std::string lower = ascii_lower(text);
    std::string ext = "." + std::string(extension_for(pdf));
    // Lowercasing ASCII keeps the byte length, so the suffix found in `lower` can be cut from the
    // original text. For a PDF, "Note.HTML" becomes "Note.pdf" and "Note.v2" becomes
    // "Note.v2.pdf"; blank text stays as it is.
    if (lower.size() >= 5 && lower.ends_with(".html")) return std::string(text.substr(0, text.size() - 5)) + ext;
    if (lower.size() >= 4 && (lower.ends_with(".htm") || lower.ends_with(".pdf")))
        return std::string(text.substr(0, text.size() - 4)) + ext;
    if (text::trim(text).empty()) return std::string(text);
    return std::string(text) + ext;
}

std::expected<std::filesystem::path, std::string> part_file_path(const std::filesystem::path& target) {
    if (!target.has_parent_path() || target.parent_path().empty()) return std::unexpected("no folder");
    std::string name = target.filename().string();
    std::string stem = "export", ext = "tmp";
    if (!name.empty() && text::is_valid_utf8(name)) {
        auto dot = name.rfind('.');
        // "Note.pdf" gives "Note.part-", random hex and ".pdf", keeping the extension. A name with
        // no dot, or only a leading one, is kept whole as the stem and gets "tmp"; one that isn't
        // valid UTF-8 falls back to "export" and "tmp".
        if (dot == std::string::npos || dot == 0) {
            stem = name;
        } else {
            stem = name.substr(0, dot);
            ext = name.substr(dot + 1);
        }
    }
    auto hex = random_hex(6);
    if (!hex) return std::unexpected(hex.error());
    // Being in the target's folder keeps the later rename within one file system, where it can
    // replace the target in a single step.
    return target.parent_path() / (stem + ".part-" + *hex + "." + ext);
}

std::expected<void, std::string> rename_path(const std::filesystem::path& from, const std::filesystem::path& to) {
    // An existing file at `to` is replaced without asking, so the overwrite question must be
    // settled before this.
    if (std::rename(from.c_str(), to.c_str()) != 0) return std::unexpected(os_error(errno));
    return {};
}

}  // namespace bw
