// libcurl loaded by name at run time: the system's library gives every
// function and is loaded once however many threads ask at the same moment;
// a library that can't serve gives an error saying why, each time it is
// asked, and never a table with holes in it.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/curl_library.h"
#include "support/env_var.h"

namespace bw {
namespace {

TEST(CurlLibrary, TheSystemLibraryIsLoadedOnceWithEveryFunction) {
    constexpr int THREADS = 8;
    std::array<std::expected<const CurlApi*, std::string>, THREADS> got;
    {
        std::vector<std::jthread> threads;
        for (int i = 0; i < THREADS; ++i) threads.emplace_back([&got, i] { got[i] = curl_library(); });
    }
    ASSERT_TRUE(got[0].has_value()) << got[0].error();
    for (const auto& g : got) {
        ASSERT_TRUE(g.has_value()) << g.error();
        EXPECT_EQ(*g, *got[0]) << "loaded more than once";
    }
    const CurlApi& c = **got[0];
    const void* functions[] = {
        reinterpret_cast<const void*>(c.global_init),    reinterpret_cast<const void*>(c.easy_strerror),
        reinterpret_cast<const void*>(c.easy_init),      reinterpret_cast<const void*>(c.easy_cleanup),
        reinterpret_cast<const void*>(c.easy_setopt),    reinterpret_cast<const void*>(c.easy_getinfo),
        reinterpret_cast<const void*>(c.multi_init),     reinterpret_cast<const void*>(c.multi_cleanup),
        reinterpret_cast<const void*>(c.multi_add_handle), reinterpret_cast<const void*>(c.multi_remove_handle),
        reinterpret_cast<const void*>(c.multi_perform),  reinterpret_cast<const void*>(c.multi_poll),
        reinterpret_cast<const void*>(c.multi_info_read), reinterpret_cast<const void*>(c.slist_append),
        reinterpret_cast<const void*>(c.slist_free_all),
    };
    static_assert(sizeof functions == sizeof(CurlApi), "a function of the table is not checked");
    for (const void* f : functions) EXPECT_NE(f, nullptr);
    EXPECT_STREQ(c.easy_strerror(CURLE_OK), "No error");

    // Initialised: a handle can be made and takes options.
    CURL* easy = c.easy_init();
    ASSERT_NE(easy, nullptr);
    EXPECT_EQ(c.easy_setopt(easy, CURLOPT_URL, "http://127.0.0.1:1/"), CURLE_OK);
    c.easy_cleanup(easy);
}

// The table an assistant thread holds while the process exits: the thread is
// detached, so a transfer can still be running after main returned.
const CurlApi* held_at_exit = nullptr;

void use_the_table_after_static_destructors() {
    const bool works = std::strcmp(held_at_exit->easy_strerror(CURLE_OK), "No error") == 0;
    std::_Exit(works ? 0 : 3);
}

TEST(CurlLibrary, TheTableOutlivesStaticDestructionAtExit) {
    // The child starts afresh, with freed memory overwritten at once, so a
    // table freed at exit is caught rather than read back intact.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    test::EnvVar no_cache("GLIBC_TUNABLES", "glibc.malloc.tcache_count=0");
    test::EnvVar perturb("MALLOC_PERTURB_", "165");
    EXPECT_EXIT(
        {
            // Registered before the loader's first use: runs after every
            // static the loader makes has been destroyed.
            std::atexit(use_the_table_after_static_destructors);
            auto got = curl_library();
            if (!got) std::_Exit(2);
            held_at_exit = *got;
            std::exit(1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(CurlLibrary, ALibraryThatCannotServeGivesAnErrorSayingWhy) {
    struct Case {
        const char* name;
        const char* library;
        const char* reason;  // in the error
    };
    const Case cases[] = {
        {"not installed", "libcurl-not-installed.so.4", "libcurl-not-installed.so.4: cannot open shared object file"},
        {"older than the functions used", BW_FAKE_CURL_OLD, "curl_multi_poll"},
        {"its initialisation fails", BW_FAKE_CURL_INIT_FAILS, "curl_global_init failed (Failed initialization)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int attempt = 0; attempt < 2; ++attempt) {  // a failure is never kept as a success
            auto got = curl_library(c.library);
            ASSERT_FALSE(got.has_value());
            EXPECT_NE(got.error().find(c.reason), std::string::npos) << got.error();
        }
    }
}

}  // namespace
}  // namespace bw
