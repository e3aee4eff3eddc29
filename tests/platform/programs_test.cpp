#include "platform/programs.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <sys/prctl.h>

#include <algorithm>
#include <fstream>
#include <future>

#include "platform/threads.h"
#include "support/env_var.h"
#include "support/fake_programs.h"

namespace bw {
namespace {

using test::FakePrograms;
using test::TempDir;

// Children of this process that have ended but were never reaped.
int zombie_children() {
    int zombies = 0;
    DIR* proc = ::opendir("/proc");
    while (dirent* e = ::readdir(proc)) {
        std::ifstream stat(std::string("/proc/") + e->d_name + "/stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        int ppid = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == ::getpid() && state == 'Z')
            ++zombies;
    }
    ::closedir(proc);
    return zombies;
}

TEST(FindProgram, LooksOnlyInTheFoldersGivenInOrderAndNeedsAnExecuteBit) {
    TempDir a, b, on_path;
    test::write_file(a / "tool", "#!/bin/sh\n");
    ::chmod((a / "tool").c_str(), 0644);  // no execute bit: skipped
    test::write_file(b / "tool", "#!/bin/sh\n");
    ::chmod((b / "tool").c_str(), 0700);
    std::filesystem::create_directory(a / "dir-tool");
    test::write_file(on_path / "only-on-path", "#!/bin/sh\n");
    ::chmod((on_path / "only-on-path").c_str(), 0755);
    test::EnvVar path{"PATH", on_path.path().string()};

    ProgramFolders folders{a.path(), b.path()};
    EXPECT_EQ(find_program("tool", folders), b / "tool");
    EXPECT_EQ(find_program("dir-tool", folders), std::nullopt);
    EXPECT_EQ(find_program("only-on-path", folders), std::nullopt);
    EXPECT_EQ(find_program("../b/tool", folders), std::nullopt);
}

TEST(OpenUrl, OnlyPlainHttpAddressesReachTheOpenerUnchanged) {
    FakePrograms fake;
    fake.add("xdg-open", "printf '%s' \"$1\" > \"$OUT/url.tmp\" && mv \"$OUT/url.tmp\" \"$OUT/url\"");
    struct Case {
        std::string url;
        bool accepted;
    };
    const Case cases[] = {
        {"HTTPS://Example.org/A", true},  {"http://127.0.0.1:8/print/x", true}, {"HTTPS://A b", false},
        {"file:///etc/passwd", false},    {"mailto:x@y", false},                {"http:/", false},
        {"https://a\x01" "b", false},     {"https://a\u3000b", false},          {"-https://a", false},
        {"https://a\tb", false},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(fake.file("url"));
        auto r = open_url(c.url, fake.folders());
        EXPECT_EQ(r.has_value(), c.accepted) << c.url;
        if (c.accepted) {
            ASSERT_TRUE(test::eventually([&] { return std::filesystem::exists(fake.file("url")); })) << c.url;
            EXPECT_EQ(test::read_file(fake.file("url")), c.url);
        } else {
            EXPECT_EQ(r.error(), "unsupported URL") << c.url;
        }
    }
    TempDir empty;
    EXPECT_EQ(open_url("https://a", {empty.path()}).error(), "xdg-open not found");
}

TEST(SpawnProgram, ChildrenNobodyWaitsForAreStillReaped) {
    FakePrograms fake;
    fake.add("quick", "touch \"$OUT/$1\"");
    ASSERT_EQ(zombie_children(), 0);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(spawn_program("quick", {std::to_string(i)}, fake.folders()));
    EXPECT_TRUE(test::eventually([&] { return std::filesystem::exists(fake.file("4")); }));
    EXPECT_TRUE(test::eventually([] { return zombie_children() == 0; }));

    fake.add("broken", "", 0755);
    ::truncate((fake.folder() / "broken").c_str(), 0);  // no interpreter line: exec fails
    auto r = spawn_program("broken", {}, fake.folders());
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().starts_with("broken: ")) << r.error();
    EXPECT_EQ(spawn_program("absent", {}, fake.folders()).error(), "absent not found");
}

// An opener that exits with a failure status at once (no browser, no
// handler) is a failure naming it and its status; one that exits 0, or is
// still running after the wait, has handed over.
TEST(SpawnProgram, AnOpenerThatFailsSaysSoWithItsExitStatus) {
    FakePrograms fake;
    struct Case {
        const char* body;
        std::optional<std::string> error;
    };
    const Case cases[] = {
        {"exit 4", "xdg-open: exit status: 4"},
        {"kill -9 $$", "xdg-open: signal: 9 (SIGKILL)"},
        {"exit 0", std::nullopt},
        {"exec sleep 30", std::nullopt},
    };
    for (const Case& c : cases) {
        fake.add("xdg-open", c.body);
        auto r = open_url("https://example.org/", fake.folders());
        EXPECT_EQ(r.has_value(), !c.error) << c.body;
        if (c.error && !r.has_value()) EXPECT_EQ(r.error(), *c.error) << c.body;
    }
    fake.add("xdg-open", "exit 3");
    EXPECT_EQ(open_path("/tmp", fake.folders()).error(), "xdg-open: exit status: 3");
}

// The program's API keys never reach a child it starts for the desktop.
TEST(SpawnProgram, ChildrenNeverInheritTheApiKeys) {
    test::EnvVar anthropic{"ANTHROPIC_API_KEY", "sk-ant-secret"};
    test::EnvVar openai{"OPENAI_API_KEY", "sk-oai-secret"};
    test::EnvVar other{"BW_TEST_KEPT", "yes"};
    FakePrograms fake;
    fake.add("xdg-open", "env > \"$OUT/env.tmp\" && mv \"$OUT/env.tmp\" \"$OUT/env\"");
    ASSERT_TRUE(open_url("https://example.org/", fake.folders()));
    ASSERT_TRUE(test::eventually([&] { return std::filesystem::exists(fake.file("env")); }));
    SpawnOptions o;
    o.argv = {"/usr/bin/env"};
    o.out = StdStream::Pipe;
    auto captured = run_captured(o, 1 << 20, std::chrono::seconds(10));
    ASSERT_TRUE(captured);
    SpawnOptions changed;
    changed.argv = {"/usr/bin/env"};
    changed.env = environment_with({{"LC_ALL", "C"}});
    changed.out = StdStream::Pipe;
    auto with = run_captured(changed, 1 << 20, std::chrono::seconds(10));
    ASSERT_TRUE(with);
    for (const std::string& env : {test::read_file(fake.file("env")), captured->out, with->out}) {
        EXPECT_EQ(env.find("API_KEY"), std::string::npos) << env;
        EXPECT_NE(env.find("BW_TEST_KEPT=yes\n"), std::string::npos);
    }
    for (const std::string& entry : current_environment()) EXPECT_FALSE(entry.starts_with("ANTHROPIC_API_KEY="));
}

TEST(RevealPath, AsksTheFileManagerElseOpensTheFolder) {
    FakePrograms fake;
    fake.add("xdg-open", "printf '%s' \"$1\" > \"$OUT/opened.tmp\" && mv \"$OUT/opened.tmp\" \"$OUT/opened\"");
    fake.add("gdbus", "printf '%s\\n' \"$@\" > \"$OUT/gdbus\"; exit 0");
    ASSERT_TRUE(reveal_path("/tmp/dir x/Nöte's.pdf", fake.folders()));
    std::string args = test::read_file(fake.file("gdbus"));
    EXPECT_NE(args.find("org.freedesktop.FileManager1.ShowItems\n"), std::string::npos) << args;
    EXPECT_NE(args.find("['file:///tmp/dir%20x/N%C3%B6te%27s.pdf']\n"), std::string::npos) << args;
    EXPECT_FALSE(std::filesystem::exists(fake.file("opened")));

    fake.add("gdbus", "echo 'Error: GDBus.Error:org.freedesktop.DBus.Error.ServiceUnknown' >&2; exit 1");
    ASSERT_TRUE(reveal_path("/tmp/dir x/Note.pdf", fake.folders()));
    ASSERT_TRUE(test::eventually([&] { return std::filesystem::exists(fake.file("opened")); }));
    EXPECT_EQ(test::read_file(fake.file("opened")), "/tmp/dir x");
}

TEST(RunCaptured, ReadsWhileTheChildRunsAndKillsItsGroupAtTheLimit) {
    SpawnOptions big;
    big.argv = {"/bin/sh", "-c", "head -c 300000 /dev/zero | tr '\\0' a; echo oops >&2"};
    big.out = StdStream::Pipe;
    big.err = StdStream::Pipe;
    auto r = run_captured(big, 262144, std::chrono::seconds(20));
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->timed_out);
    EXPECT_EQ(r->out.size(), 262144u);  // the rest was read and dropped, not left to block the child
    EXPECT_EQ(r->err, "oops\n");
    EXPECT_TRUE(r->status.success());

    SpawnOptions hang;
    hang.argv = {"/bin/sh", "-c", "sleep 30 & sleep 30"};
    hang.out = StdStream::Pipe;
    auto start = std::chrono::steady_clock::now();
    auto h = run_captured(hang, 100, std::chrono::milliseconds(300));
    ASSERT_TRUE(h);
    EXPECT_TRUE(h->timed_out);
    EXPECT_EQ(h->status.signal, SIGKILL);
    // The grandchild held the pipe too; killing the group ends it as well.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST(ExitStatusText, NamesCodesAndSignals) {
    EXPECT_EQ(exit_status_text({1, 0}), "exit status: 1");
    EXPECT_EQ(exit_status_text({-1, 9}), "signal: 9 (SIGKILL)");
}

TEST(EnvironmentWith, ReplacesAndAddsVariables) {
    setenv("BW_TEST_VAR", "old", 1);
    auto env = environment_with({{"BW_TEST_VAR", "new"}, {"BW_TEST_OTHER", "x"}});
    EXPECT_EQ(std::count(env.begin(), env.end(), "BW_TEST_VAR=new"), 1);
    EXPECT_EQ(std::count(env.begin(), env.end(), "BW_TEST_VAR=old"), 0);
    EXPECT_EQ(std::count(env.begin(), env.end(), "BW_TEST_OTHER=x"), 1);
    unsetenv("BW_TEST_VAR");
}

TEST(NamedThreads, LongNamesAreCutForTheSystemOnly) {
    EXPECT_EQ(system_thread_name("bw-printer-action"), "bw-printer-acti");
    EXPECT_EQ(system_thread_name("bw-print-server"), "bw-print-server");
    std::promise<std::string> seen;
    auto done = seen.get_future();
    ASSERT_TRUE(start_named_thread("bw-printer-action", [&seen] {
        char name[32] = {};
        ::prctl(PR_GET_NAME, name, 0, 0, 0);
        seen.set_value(name);
    }));
    EXPECT_EQ(done.get(), "bw-printer-acti");
}

}  // namespace
}  // namespace bw
