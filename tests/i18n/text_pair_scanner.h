#pragma once
// Finds the Japanese–English text pairs written in the sources, so the set of
// catalog keys is derived from the code itself: the second literal of every
// tr("…", "…"), tr_fmt("…", "…", …), lookup_translation(row, "…", "…") and
// TextPair{"…", "…"}.
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace bw::test {

struct ScannedPair {
    std::string ja;
    std::string en;
};

// Pairs in one source text, in order.
std::vector<ScannedPair> scan_text_pairs(std::string_view source);

// English texts of every pair under `root` (*.h, *.cpp, recursively).
std::set<std::string> scan_english_keys(const std::filesystem::path& root);

}  // namespace bw::test
