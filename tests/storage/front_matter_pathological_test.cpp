// Hostile front-matter blocks: reading one must return (no crash, no deep
// recursion, no exception out of storage) in time linear in its size, and a
// save must keep every byte of the block.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <random>

#include "storage/front_matter.h"
#include "support/repeat.h"

namespace bw {
namespace {

using test::repeat;

// One kind of difficult block. The generator makes the block afresh for each requested size, so
// one entry serves every size in both tests.
struct Hostile {
    const char* name;
    // The byte count is a target, not an exact length: some generators run a little past it and
    // the undefined-alias one ignores it. The tests append the closing delimiter directly, so a
    // block has to end its own last line.
    std::function<std::string(std::size_t bytes)> block;  // the lines between the delimiters
};

const std::vector<Hostile>& hostile_blocks() {
    // Built on the first call and shared by both tests; being static, it outlives the returned
    // reference.
    static const std::vector<Hostile> blocks = {
        {"open brackets", [](std::size_t n) { return "tags: " + std::string(n, '[') + "\n"; }},
        {"open braces", [](std::size_t n) { return "title: " + std::string(n, '{') + "\n"; }},
        {"brackets as the whole block", [](std::size_t n) { return std::string(n, '[') + "\n"; }},
        {"closed nested brackets", [](std::size_t n) {
             return "tags: " + std::string(n / 2, '[') + std::string(n / 2, ']') + "\n";
         }},
        {"nested block maps", [](std::size_t n) {
             std::string out = "title: Deep\n";
             // Each key is indented one space more than the one before, so each line opens a
             // deeper map. A 1024-byte request gives 43 lines, the last indented by 42; 4 MiB
             // gives about 2,900 levels. The modulo keeps the indent below 3000 for larger
             // requests.
             for (std::size_t k = 0; out.size() < n; ++k) out += std::string(k % 3000, ' ') + "k:\n";
             return out;
         }},
        {"nested block lists", [](std::size_t n) { return "tags:\n" + repeat("- ", n) + "x\n"; }},
        {"anchors and aliases", [](std::size_t n) {
             std::string out = "a0: &a0 [lol, lol, lol, lol, lol, lol, lol, lol, lol]\n";
             // Each list names the previous anchor nine times, so full expansion multiplies by
             // nine per step: a0 holds 9 scalars, a1 81, and a8 9^9 = 387,420,489. The limit of
             // 400 keeps the text itself small, so the two larger sizes give the same block.
             for (int k = 1; out.size() < n && k < 400; ++k) {
                 std::string prev = "*a" + std::to_string(k - 1);
                 out += "a" + std::to_string(k) + ": &a" + std::to_string(k) + " [" + prev;
                 for (int j = 0; j < 8; ++j) out += ", " + prev;
                 out += "]\n";
             }
             // Even the smallest size defines a8 and a9, so both aliases have a target.
             return out + "tags: *a" + std::to_string(8) + "\ntitle: *a9\n";
         }},
        {"an alias to an undefined anchor", [](std::size_t) { return std::string("title: *nowhere\n"); }},
        {"a huge key", [](std::size_t n) { return std::string(n, 'k') + ": v\ntitle: x\n"; }},
        {"a huge title", [](std::size_t n) { return "title: " + std::string(n, 'x') + "\n"; }},
        {"tabs", [](std::size_t n) { return "title:\tx\n" + repeat("\tk:\t[\t]\n", n); }},
        {"invalid utf-8", [](std::size_t n) {
             // The fixed seed gives the same bytes on every run. All are 0x80 or above, so none
             // can be a line end or a quote.
             std::mt19937 rng(7);
             std::string out = "title: ";
             for (std::size_t i = 0; i < n; ++i) out += static_cast<char>(0x80 + rng() % 0x80);
             return out + "\n";
         }},
        {"nul bytes", [](std::size_t n) { return "title: a" + repeat(std::string("\0[{\"'", 5), n) + "\n"; }},
        {"many keys", [](std::size_t n) {
             std::string out;
             for (std::size_t k = 0; out.size() < n; ++k) out += "key" + std::to_string(k) + ": value\n";
             // The one known key comes last, after all the others have been read.
             return out + "title: last\n";
         }},
        {"many repeated own keys", [](std::size_t n) { return repeat("title: a\npinned: true\n", n); }},
        {"unclosed quotes", [](std::size_t n) { return "title: \"" + repeat("a\\", n) + "\n"; }},
        {"unclosed flow over many lines", [](std::size_t n) { return "tags: [" + repeat("a,\n", n); }},
        {"long scalar over many lines", [](std::size_t n) { return "title: a\n" + repeat("  b\n", n); }},
    };
    return blocks;
}

constexpr std::size_t SIZES[] = {1 << 10, 100'000, 4 << 20};

// What reading a file line by line costs on this machine at this moment: a
// yardstick for the reading under test, so that a loaded machine slows both.
std::chrono::nanoseconds split_into_lines(const std::string& file) {
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<std::string> lines;
    std::size_t p = 0;
    while (p < file.size()) {
        std::size_t lf = file.find('\n', p);
        // A last line without a newline runs to the end of the file; p then passes the size and
        // the loop stops.
        if (lf == std::string::npos) lf = file.size();
        lines.emplace_back(file.substr(p, lf - p));
        p = lf + 1;
    }
    EXPECT_FALSE(lines.empty());
    return std::chrono::steady_clock::now() - t0;
}

TEST(FrontMatterPathological, HostileBlocksAreReadAndKept) {
    using std::chrono::milliseconds;
    for (const auto& h : hostile_blocks()) {
        for (std::size_t size : SIZES) {
            SCOPED_TRACE(std::string(h.name) + " at " + std::to_string(size) + " bytes");
            const std::string block = h.block(size);
            const std::string file = "---\n" + block + "---\nBody\n";
            // Measured anew for each file, just before the parse it is compared with.
            const auto yardstick = split_into_lines(file);
            ParsedNote p;
            const auto t0 = std::chrono::steady_clock::now();
            ASSERT_NO_THROW(p = parse_note_text(file));
            // Taken before the checks and the save, so only parsing counts. With a 10 ms yardstick
            // the limit is 4.1 s; the fixed 100 ms carries small files, whose yardstick is close
            // to zero.
            const auto took = std::chrono::steady_clock::now() - t0;
            EXPECT_EQ(p.body, "Body\n");
            // Linear reading costs a small multiple of splitting the file
            // into lines; a reader that crawls through a line of brackets
            // costs thousands of times that.
            EXPECT_LT(took, 400 * yardstick + milliseconds(100));
            // No field is changed and no stamp set, so the output has to equal the input, NUL and
            // invalid bytes included.
            const std::string saved = serialize_note(p.front_matter, p.body);
            EXPECT_EQ(saved, file);
        }
    }
}

TEST(FrontMatterPathological, ABlockWithoutEndIsBody) {
    for (const auto& h : hostile_blocks()) {
        SCOPED_TRACE(h.name);
        // With no closing delimiter, the opening line too has to come back as body text.
        const std::string file = "---\n" + h.block(100'000);
        ParsedNote p;
        ASSERT_NO_THROW(p = parse_note_text(file));
        EXPECT_FALSE(p.front_matter.present);
        EXPECT_EQ(p.body, file);
    }
}

}  // namespace
}  // namespace bw
