#pragma once
// The status bar's counts of the open note's text and its short form of the
// workspace path, free of the GUI.
//
//   TextStats s = text_stats(app.editor_text);   // "abc def\n" → 8 chars, 2 words, 1 line, 2 tokens
//   static TextStatsMemo memo;  const TextStats& t = memo(app.editor_text);   // once per frame
//   std::string shown = short_workspace_path(app.scanned_workspace);  // "…/notes/work" when long
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "ui/widgets/text_counts.h"

namespace bw {

struct TextStats {
    std::size_t chars = 0;   // Unicode scalar values
    std::size_t words = 0;   // runs of non-white-space characters
    std::size_t lines = 1;   // "\r\n" ends a line too; a final line feed opens none
    std::size_t tokens = 0;  // ASCII characters / 4 + the other characters
    bool operator==(const TextStats&) const = default;
};

TextStats text_stats(std::string_view text);
// The same from the counts of a whole text and whether it ends in a line feed.
TextStats text_stats_of(const TextCounts& counts, bool ends_with_line_feed);

// text_stats of the text last asked about. The status bar asks every frame:
// the same text is only compared, and a changed one is counted again only
// over the lines that differ (one keystroke in a long note recounts its
// line, not the note), since comparing costs far less than decoding.
class TextStatsMemo {
public:
    const TextStats& operator()(std::string_view text);
    // Bytes the last call decoded (both versions of the changed lines).
    std::size_t last_counted() const { return counted_; }

private:
    bool filled_ = false;
    std::size_t counted_ = 0;
    std::string text_;
    TextCounts counts_;
    TextStats stats_;
};

// Paths longer than this many characters are shortened.
inline constexpr std::size_t SHORT_PATH_LIMIT = 32;

// The path as shown (invalid UTF-8 replaced); over 32 characters, "…/" and
// its last two name components (the last alone when there is one).
std::string short_workspace_path(const std::filesystem::path& path);

// The workspace folder's own name (its last name component, a trailing
// "/" ignored); empty for "/".
std::string workspace_folder_name(const std::filesystem::path& path);

}  // namespace bw
