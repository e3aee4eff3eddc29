#include <gtest/gtest.h>

#include <random>
#include <string>

#include "ui/widgets/gap_text.h"

namespace bw {
namespace {

// Random replacements and reads against a plain string: every view, copy and
// byte must agree wherever the gap stands, including text taken from the
// buffer itself and edits large enough to reallocate it.
TEST(GapText, RandomEditsAndReadsMatchAPlainString) {
    std::mt19937 rng(2024);
    GapText t;
    std::string model = "the quick brown fox\njumps over\nthe lazy dog";
    gap_assign(t, model);
    for (int step = 0; step < 5000; ++step) {
        const std::size_t n = model.size();
        std::size_t a = rng() % (n + 1), b = rng() % (n + 1);
        if (b < a) std::swap(a, b);
        std::string piece;
        switch (rng() % 4) {
            case 0: break;
            case 1: piece = "x"; break;
            case 2: piece = std::string(rng() % 9000, 'a' + static_cast<char>(step % 26)); break;
            case 3: {  // a view of the buffer's own bytes
                std::size_t from = rng() % (n + 1), count = rng() % 40;
                std::string_view own = gap_view(t, from, count);
                piece.assign(own);
                gap_replace(t, a, b, own);
                model.replace(a, b - a, piece);
                continue;
            }
        }
        gap_replace(t, a, b, piece);
        model.replace(a, b - a, piece);
        ASSERT_EQ(gap_size(t), model.size()) << "step " << step;
        std::size_t from = rng() % (model.size() + 1), count = rng() % 200;
        std::string expected = model.substr(from, count);
        ASSERT_EQ(gap_copy(t, from, count), expected) << "step " << step;
        ASSERT_EQ(gap_view(t, from, count), expected) << "step " << step;
        if (!model.empty()) {
            ASSERT_EQ(gap_byte(t, from % model.size()), model[from % model.size()]);
        }
        if (step % 97 == 0) {
            ASSERT_EQ(gap_joined(t), model) << "step " << step;
        }
    }
    EXPECT_EQ(gap_joined(t), model);
    gap_assign(t, "new");
    EXPECT_EQ(gap_joined(t), "new") << "a new text replaces the joined copy";
}

// The first keys typed into a text just given copy none of it: the gap for
// them is made with the text, wherever the caret stands (a long note's first
// key was drawn late while its 4 MiB were copied).
TEST(GapText, TheFirstKeysTypedIntoANewTextCopyNoneOfIt) {
    struct Case {
        const char* name;
        std::size_t size;
        double caret;  // where the keys go, as a share of the text
    };
    for (const Case c : {Case{"long text, middle", 4u << 20, 0.5}, Case{"long text, start", 4u << 20, 0.0},
                         Case{"long text, end", 4u << 20, 1.0}, Case{"empty text", 0, 0.0},
                         Case{"short text", 40, 0.5}}) {
        SCOPED_TRACE(c.name);
        std::string model(c.size, 'p');
        for (std::size_t i = 79; i < model.size(); i += 80) model[i] = '\n';
        GapText t;
        gap_assign(t, model);
        const char* buffer = t.buf.data();
        std::size_t at = static_cast<std::size_t>(static_cast<double>(c.size) * c.caret);
        for (int key = 0; key < 64; ++key, ++at) {
            gap_replace(t, at, at, "k");
            model.insert(at, "k");
        }
        EXPECT_EQ(t.buf.data(), buffer) << "the text was copied to make room for the keys";
        EXPECT_EQ(gap_joined(t), model);
    }
}

}  // namespace
}  // namespace bw
