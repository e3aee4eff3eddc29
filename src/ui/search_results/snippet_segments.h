#pragma once
// A search snippet cut into plain and highlighted pieces by its highlight
// ranges (byte offsets), free of the GUI.
//
//   for (const SnippetSegment& s : snippet_segments(hit.snippet.size(), hit.ranges))
//       draw(hit.snippet.substr(s.begin, s.end - s.begin), s.highlighted);
#include <cstddef>
#include <span>
#include <vector>

#include "search/search.h"

namespace bw {

struct SnippetSegment {
    std::size_t begin = 0, end = 0;  // bytes
    bool highlighted = false;
    bool operator==(const SnippetSegment&) const = default;
};

// Ranges are taken in order; one that starts before the end of the previous
// one, ends before it starts or runs past the snippet is skipped.
std::vector<SnippetSegment> snippet_segments(std::size_t length, std::span<const ByteRange> ranges);

}  // namespace bw
