#include "platform/random.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <vector>

using namespace bw;

TEST(RandomHex, GivesTwoLowerCaseHexDigitsPerByte) {
    for (std::size_t n : {6, 8, 12, 16, 300}) {
        auto text = random_hex(n);
        ASSERT_TRUE(text) << text.error();
        EXPECT_EQ(text->size(), 2 * n);
        EXPECT_EQ(text->find_first_not_of("0123456789abcdef"), std::string::npos) << *text;
    }
    EXPECT_NE(*random_hex(16), *random_hex(16));
}

namespace {

std::vector<std::size_t> g_calls;

int counting_source(void* buffer, std::size_t length) {
    g_calls.push_back(length);
    std::memset(buffer, g_calls.size() == 1 ? 0x0a : 0xff, length);
    return 0;
}

int failing_source(void*, std::size_t) {
    errno = EIO;
    return -1;
}

int failing_without_errno(void*, std::size_t) { return -1; }

// Serves the first call, then fails like an interrupted entropy pool.
int failing_on_second_call(void* buffer, std::size_t length) {
    g_calls.push_back(length);
    if (g_calls.size() == 1) {
        std::memset(buffer, 0, length);
        return 0;
    }
    errno = EAGAIN;
    return -1;
}

}  // namespace

TEST(RandomHex, ServesLargeRequestsInChunksOf256) {
    g_calls.clear();
    auto text = random_hex_from(300, counting_source);
    ASSERT_TRUE(text);
    EXPECT_EQ(g_calls, (std::vector<std::size_t>{256, 44}));
    EXPECT_EQ(text->substr(0, 4), "0a0a");  // high nibble first, zero-padded
    EXPECT_EQ(text->substr(text->size() - 2), "ff");
}

TEST(RandomHex, AsksForAtMost256BytesPerCall) {
    struct Case {
        std::size_t n;
        std::vector<std::size_t> calls;
    };
    const Case cases[] = {
        {1, {1}}, {255, {255}}, {256, {256}}, {257, {256, 1}}, {512, {256, 256}}, {600, {256, 256, 88}},
    };
    for (const Case& c : cases) {
        g_calls.clear();
        auto text = random_hex_from(c.n, counting_source);
        ASSERT_TRUE(text) << c.n;
        EXPECT_EQ(g_calls, c.calls) << c.n;
        EXPECT_EQ(text->size(), 2 * c.n);
    }
}

TEST(RandomHex, ReportsTheEntropyError) {
    auto failed = random_hex_from(16, failing_source);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "OS Error: " + std::to_string(EIO));
    EXPECT_EQ(random_hex_from(16, failing_without_errno).error(), "errno: did not return a positive value");

    // A failure after a served chunk stops there: an error, no partial text.
    g_calls.clear();
    auto partial = random_hex_from(300, failing_on_second_call);
    ASSERT_FALSE(partial);
    EXPECT_EQ(partial.error(), "OS Error: " + std::to_string(EAGAIN));
    EXPECT_EQ(g_calls, (std::vector<std::size_t>{256, 44}));
}
