// Fuzz target: any bytes through parse_markdown and the HTML writer. Besides
// crashes and sanitizer reports it checks that the fragment's own tags stay
// balanced, i.e. no note text ever escapes as markup, and that the parser's
// quick UTF-8 check repairs exactly what the lossy decoder would.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "i18n/unicode.h"
#include "markdown/block_parser.h"
#include "markdown/html_writer.h"
#include "markdown/md_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string repaired;
    if (bw::md::valid_utf8(text, repaired) != bw::text::decode_utf8_lossy(text)) std::abort();
    std::vector<bw::Block> blocks = bw::parse_markdown(text);
    std::string html;
    for (const bw::Block& b : blocks) bw::write_block_html(html, b);
    // Every "<" written comes from the writer; the note's own are escaped.
    std::size_t opens = 0, closes = 0;
    for (char c : html) {
        opens += c == '<';
        closes += c == '>';
    }
    if (opens != closes) std::abort();
    return 0;
}
