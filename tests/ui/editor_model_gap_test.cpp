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

}  // namespace
}  // namespace bw
