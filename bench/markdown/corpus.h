#pragma once
// A generated Markdown corpus that exercises every block and inline rule,
// with Latin, Japanese and Arabic text; the same bytes on every run.
#include <cstddef>
#include <string>

namespace bw::bench {

std::string make_markdown_corpus(std::size_t min_bytes);

}  // namespace bw::bench
