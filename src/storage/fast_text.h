#pragma once
// Internal: the UTF-8 check and the full lower-casing that every note read
// pays for, with fast paths for text whose characters do not change when
// lower-cased (ASCII apart from A–Z, Japanese, Chinese, Korean, ...). Results
// are identical to text::is_valid_utf8 and text::to_lower.
#include <optional>
#include <string>
#include <string_view>

namespace bw::storage_detail {

bool fast_valid_utf8(std::string_view s);
std::string fast_lower(std::string_view s);
// The lower-cased copy of valid UTF-8 text, or nullopt when the text is not
// valid UTF-8: one pass both checks and lower-cases a note's body.
std::optional<std::string> fast_lower_valid(std::string_view s);
// Whether `s` is valid UTF-8 whose lower case differs from it only in the
// letters A–Z: then its lower case need not be kept, since folding those
// while matching gives the same result. False for anything else.
bool lowers_by_ascii_fold(std::string_view s);
// `s` with A–Z lower-cased and every other byte as it is.
std::string ascii_folded(std::string_view s);

}  // namespace bw::storage_detail
