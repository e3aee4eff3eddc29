#pragma once
// Finds the Japanese–English text pairs written in the sources, so the set of
// catalog keys is derived from the code itself: the second literal of every
// tr("…", "…"), tr_fmt("…", "…", …), lookup_translation(row, "…", "…") and
// TextPair{"…", "…"} outside comments. Texts that exist only in Japanese and
// English (command-line output through cli_text) are not keys.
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

// A call the scanner cannot read: tr, tr_fmt or lookup_translation (or a
// TextPair) whose texts are not written as two literals in place, so the
// catalogs would never get its key (a helper that takes the pair and hands
// it on, a pair built from variables). Forwarding a TextPair's own fields
// (`row.label.ja, row.label.en`) is readable: its literals are read where
// the pair is written.
struct UnreadCall {
    std::size_t line = 0;
    std::string name;  // tr, tr_fmt, lookup_translation or TextPair
    std::string file;  // relative to the scanned root; empty for one source text
};
std::vector<UnreadCall> find_unread_calls(std::string_view source);

// Unread calls of every source under `root`, except in the files (relative
// to `root`) that define the translation mechanism itself.
std::vector<UnreadCall> find_unread_calls_under(const std::filesystem::path& root,
                                                const std::set<std::filesystem::path>& mechanism);

// Pairs of every *.h and *.cpp under `root` (recursively), files in path
// order, each file's pairs in order.
std::vector<ScannedPair> scan_text_pairs_under(const std::filesystem::path& root);

// English texts of every pair under `root`.
std::set<std::string> scan_english_keys(const std::filesystem::path& root);

// The placeholder names of a template, read the way fill_placeholders reads
// them ("{{" and "}}" are literal braces, not placeholders).
std::multiset<std::string> placeholder_names(std::string_view text);

// How a catalog's keys differ from the code's English texts.
struct CatalogCheck {
    bool parses = false;                    // a JSON object of strings
    std::vector<std::string> missing;       // used by the code, absent from the catalog
    std::vector<std::string> extra;         // in the catalog, not used by the code
    // Keys whose (non-empty) translation has other placeholders than the key:
    // a lost "{count}" drops the number, an unknown one shows up verbatim.
    std::vector<std::string> placeholder_mismatch;
    bool matches() const { return parses && missing.empty() && extra.empty() && placeholder_mismatch.empty(); }
};
CatalogCheck check_catalog_keys(const std::set<std::string>& code_keys, std::string_view catalog_json);

}  // namespace bw::test
