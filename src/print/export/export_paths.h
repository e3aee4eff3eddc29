#pragma once
// The path rules of "Save as HTML / PDF": the proposed folder and file name,
// validation of a typed path, the extension that follows the format, the
// temporary file beside a target, and the browser that can print PDFs.
//
//   auto dir = default_export_dir();                                   // ~/Downloads
//   auto name = default_export_file_name("a/b: c?", ExportFormat::Html);  // "a_b_ c_.html"
//   auto target = validate_export_path(" /tmp/x.PDF ", true);          // "/tmp/x.PDF" or "wrong extension", …
//   auto text = set_export_extension("Note.HTML", true);               // "Note.pdf"
//   auto part = part_file_path(*target);                               // "/tmp/x.part-1a2b3c4d5e6f.PDF"
//   if (auto browser = find_pdf_browser()) …browser->name… …browser->path…
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/config.h"

namespace bw {

struct PdfBrowser {
    std::string name;  // "Google Chrome", "Microsoft Edge", "Chromium", "Brave"
    std::filesystem::path path;
    bool operator==(const PdfBrowser&) const = default;
};

// Where each browser is looked for, browsers in the order Google Chrome,
// Microsoft Edge, Chromium, Brave.
const std::vector<PdfBrowser>& pdf_browser_candidates();

// The first candidate whose path is an existing regular file (links
// followed; the execute bit plays no part).
std::optional<PdfBrowser> find_pdf_browser(const std::vector<PdfBrowser>& candidates = pdf_browser_candidates());

// ~/Downloads, else ~/Documents (existing folders), else the home folder, else ".".
std::filesystem::path default_export_dir();

// A safe file name for the note's title with ".html" or ".pdf".
std::string default_export_file_name(std::string_view title, ExportFormat format);

bool has_reserved_name_chars(std::string_view name);

// The trimmed path, or "empty or invalid path", "not an absolute path", "no
// file name", "wrong extension", "invalid file name", "no folder", "folder
// does not exist", "a folder has that name".
std::expected<std::filesystem::path, std::string> validate_export_path(std::string_view text, bool pdf);

// The text ending in ".html" / ".pdf": an ".html", ".htm" or ".pdf" ending in
// any letter case is replaced, otherwise the extension is appended; blank
// text stays as it is.
std::string set_export_extension(std::string_view text, bool pdf);

// "{stem}.part-{12 hex}.{ext}" beside the target; "no folder" when it has none.
std::expected<std::filesystem::path, std::string> part_file_path(const std::filesystem::path& target);

// Renames `from` onto `to`, replacing it. The error is the system's text.
std::expected<void, std::string> rename_path(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace bw
