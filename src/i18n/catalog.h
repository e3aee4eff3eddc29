#pragma once
// Translation catalogs: one JSON object per language, keyed by the exact
// English text of the interface, compiled into the program and parsed once,
// on the first lookup in that language.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace bw {

struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
using CatalogMap = std::unordered_map<std::string, std::string, StringHash, std::equal_to<>>;

// The compiled-in catalog text of a row; empty for English, Japanese and
// a language whose catalog the program does not carry.
std::string_view catalog_text(std::uint8_t row);

// Any fault (not an object, a value that is not a string, bad syntax,
// trailing characters) gives an empty map: that language then shows English.
// A repeated key takes the later value.
CatalogMap parse_catalog(std::string_view text);

// The row's parsed catalog, parsed at most once per process even when
// several threads ask at the same moment. The map lives until the process
// ends, so references into it may be kept.
const CatalogMap& catalog_map(std::uint8_t row);

// The translation of `en` in `catalog`, or `en` itself when the entry is
// missing or empty.
std::string_view lookup_in_catalog(const CatalogMap& catalog, std::string_view en);

// How many catalogs have been parsed so far (to check the parse-once rule).
std::size_t catalog_parse_count();

}  // namespace bw
