#pragma once
// Internal: the UTF-8 check and the full lower-casing that every note read
// pays for, with fast paths for text whose characters do not change when
// lower-cased (ASCII apart from A–Z, Japanese, Chinese, Korean, ...). Results
// are identical to text::is_valid_utf8 and text::to_lower.
#include <string>
#include <string_view>

namespace bw::storage_detail {

bool fast_valid_utf8(std::string_view s);
std::string fast_lower(std::string_view s);

}  // namespace bw::storage_detail
