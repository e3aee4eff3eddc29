#include "ui/search_results/snippet_segments.h"

namespace bw {

std::vector<SnippetSegment> snippet_segments(std::size_t length, std::span<const ByteRange> ranges) {
    std::vector<SnippetSegment> out;
    std::size_t cursor = 0;
    for (const auto& [start, end] : ranges) {
        if (start < cursor || start > end || end > length) continue;
        if (cursor < start) out.push_back({cursor, start, false});
        if (start < end) out.push_back({start, end, true});
        cursor = end;
    }
    if (cursor < length) out.push_back({cursor, length, false});
    return out;
}

}  // namespace bw
