// A start that makes no assistant request maps none of the libraries only
// the HTTPS client needs (libcurl and its TLS, Kerberos, LDAP, SSH and
// HTTP/2 libraries): the window is run until it is idle and this process's
// mappings are read then.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <thread>

#include "app/app_window.h"
#include "app/runner.h"
#include "app_fixture.h"

namespace bw {
namespace {

// Shared libraries mapped into this process, by file name.
std::set<std::string> mapped_libraries() {
    std::set<std::string> names;
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        const auto slash = line.rfind('/');
        if (slash != std::string::npos && line.find(".so", slash) != std::string::npos)
            names.insert(line.substr(slash + 1));
    }
    return names;
}

TEST(StartUp, AStartWithoutAnAssistantRequestLoadsNoHttpsLibrary) {
    // File names up to their ".so"; these come with libcurl, nothing else
    // the program uses needs them.
    constexpr std::string_view HTTPS_ONLY[] = {
        "libcurl",  "libssl",  "libcrypto",   "libgnutls",  "libnettle", "libhogweed", "libgmp",
        "libnghttp2", "librtmp", "libssh2",   "libpsl",     "libidn2",   "libgssapi_krb5", "libkrb5",
        "libk5crypto", "libldap", "liblber",  "libsasl2",   "libp11-kit", "libtasn1",
    };
    test::AppFixture f;
    f.write_settings();
    StartupArgs args;
    args.workspace_override = f.workspace().string();
    bool idle = false;
    std::set<std::string> at_idle;
    AppWindowHooks hooks;
    // Asked from another thread: only that wakes a window going to sleep.
    std::jthread closer;
    hooks.on_idle = [&](App&) {
        if (closer.joinable()) return;
        idle = true;
        at_idle = mapped_libraries();
        closer = std::jthread([] { request_close(); });
    };
    auto ran = run_app_window(args, hooks);
    ASSERT_TRUE(ran.has_value()) << ran.error();
    ASSERT_TRUE(idle);
    ASSERT_TRUE(at_idle.contains("libc.so.6")) << "the mappings were not read";
    std::string loaded;
    for (const std::string& name : at_idle)
        for (std::string_view lib : HTTPS_ONLY)
            if (name.starts_with(std::string(lib) + ".so") || name.starts_with(std::string(lib) + "-"))
                loaded += " " + name;
    EXPECT_EQ(loaded, "") << "mapped at start without any request";
}

}  // namespace
}  // namespace bw
