// The command-line runner: run folders, the child's command and environment,
// output lines, standard input and error, exit statuses, and cancel killing
// the whole process group.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <regex>

#include "cli_test_support.h"
#include "llm/cli/cli_runner.h"
#include "llm_test_support.h"

namespace bw {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Stamps access and modification time alike with a moment `age` before now, in whole seconds.
// AT_SYMLINK_NOFOLLOW makes a link's own times change, not its target's.
void set_age(const fs::path& p, std::chrono::hours age) {
    auto t = std::chrono::system_clock::now() - age;
    timespec times[2];
    times[0].tv_sec = times[1].tv_sec = std::chrono::system_clock::to_time_t(t);
    times[0].tv_nsec = times[1].tv_nsec = 0;
    ::utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

TEST(CreateRunDir, PrivateFreshFolderInTheCacheAndDayOldOnesRemoved) {
    test::TempDir home;
    fs::path base = home / ".cache/brindlewick/ai";
    fs::create_directories(base / "run-old");
    fs::create_directories(base / "run-young");
    fs::create_directories(base / "other-old");
    // 25 and 23 hours lie an hour either side of the one-day limit. other-old is past it too but
    // lacks the "run-" prefix, so its survival shows that the clean-up goes by name as well as
    // age.
    set_age(base / "run-old", 25h);
    set_age(base / "run-young", 23h);
    set_age(base / "other-old", 25h);
    auto sys = test::fake_system({}, home.path());

    // Both calls come before the checks, so finding the first folder still there and empty also
    // shows that a later call's clean-up spares a fresh one.
    auto a = create_run_dir(sys);
    auto b = create_run_dir(sys);
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
    EXPECT_EQ(a->parent_path(), base);
    EXPECT_TRUE(std::regex_match(a->filename().string(), std::regex("run-[0-9a-f]{24}")));
    EXPECT_EQ(test::file_mode(*a), 0700u);
    // The test itself made this folder above, with whatever mode the umask gave, so 0700 here
    // means that an existing base is narrowed, not just a new one.
    EXPECT_EQ(test::file_mode(base), 0700u);
    EXPECT_TRUE(fs::is_empty(*a));
    EXPECT_FALSE(fs::exists(base / "run-old"));
    EXPECT_TRUE(fs::exists(base / "run-young"));
    EXPECT_TRUE(fs::exists(base / "other-old"));
}

TEST(CreateRunDir, CacheFolderChoices) {
    test::TempDir root;
    auto xdg = create_run_dir(test::fake_system({{"XDG_CACHE_HOME", (root / "xdg").string()}}, root / "home"));
    ASSERT_TRUE(xdg);
    EXPECT_EQ(xdg->parent_path(), root / "xdg/brindlewick/ai");

    // A relative XDG_CACHE_HOME is passed over, and the home folder's .cache is used as if the
    // variable were unset.
    auto relative_xdg = create_run_dir(test::fake_system({{"XDG_CACHE_HOME", "rel"}}, root / "home"));
    ASSERT_TRUE(relative_xdg);
    EXPECT_EQ(relative_xdg->parent_path(), root / "home/.cache/brindlewick/ai");

    fs::create_directories(root / "tmp");
    // With neither a cache variable nor a home, the run folder goes straight into TMPDIR, with no
    // folder of ours between, and so carries the longer prefix.
    auto no_home = create_run_dir(test::fake_system({{"TMPDIR", (root / "tmp").string()}}));
    ASSERT_TRUE(no_home);
    EXPECT_EQ(no_home->parent_path(), root / "tmp");
    EXPECT_TRUE(std::regex_match(no_home->filename().string(), std::regex("brindlewick-ai-run-[0-9a-f]{24}")));

    // A cache base that can't be made (a file in the way) is an error.
    test::write_file(root / "blocked", "");
    EXPECT_FALSE(create_run_dir(test::fake_system({{"XDG_CACHE_HOME", (root / "blocked").string()}})));
}

// Gives the first entry's value, or nullopt if there is none. The "=" is part of the match, so
// asking for PATH can't return PATHEXT. cmd.env must be set, as it is dereferenced unchecked.
std::optional<std::string> env_value(const SpawnOptions& cmd, std::string_view name) {
    for (const auto& e : *cmd.env)
        if (e.starts_with(std::string(name) + "=")) return e.substr(name.size() + 1);
    return std::nullopt;
}

TEST(CliCommand, ProgramFolderFirstInPathAndNoColour) {
    auto sys = test::fake_system({{"PATH", "/p1:/p2"}}, std::nullopt, {"/fixed"});
    SpawnOptions cmd = cli_command("/opt/tool/bin/claude", "/run/dir", sys);
    EXPECT_EQ(cmd.argv, std::vector<std::string>{"/opt/tool/bin/claude"});
    EXPECT_EQ(cmd.cwd, fs::path("/run/dir"));
    EXPECT_TRUE(cmd.own_process_group);
    EXPECT_EQ(cmd.in, StdStream::Pipe);
    EXPECT_EQ(cmd.out, StdStream::Pipe);
    EXPECT_EQ(cmd.err, StdStream::Pipe);
    // The order matters: the program's own folder, then the system's PATH, then the fixed folders
    // given to fake_system.
    EXPECT_EQ(env_value(cmd, "PATH"), "/opt/tool/bin:/p1:/p2:/fixed");
    EXPECT_EQ(env_value(cmd, "NO_COLOR"), "1");
    // env_value stops at the first match, so a second PATH entry would go unnoticed without this
    // count.
    EXPECT_EQ(std::count_if(cmd.env->begin(), cmd.env->end(), [](auto& e) { return e.starts_with("PATH="); }), 1);

    // A folder holding ":" can't be written into PATH: ours is passed on.
    SpawnOptions odd = cli_command("/odd:dir/claude", "/run/dir", sys);
    // The value expected is the test process's real PATH, not the fake system's "/p1:/p2". If the
    // real one is unset, the child must have none either.
    const char* ours = std::getenv("PATH");
    EXPECT_EQ(env_value(odd, "PATH"), ours ? std::optional<std::string>(ours) : std::nullopt);
    EXPECT_EQ(env_value(odd, "NO_COLOR"), "1");
}

// What one run gave. The lines seen before a failure or a cancel are kept even when outcome holds
// an error.
struct ScriptRun {
    std::expected<CliOutcome, std::string> outcome;
    std::vector<std::string> lines;
};

// Runs a script through cli_command and run_cli and returns when the run is over. on_line is
// called during the run, after the line is stored, and may raise the cancel flag. That flag is a
// local, so a pointer to it is good only until this function returns.
ScriptRun run_script(const fs::path& script, std::string input = "", CliTimings timings = {},
               std::function<void(std::string_view, CancelFlag&)> on_line = {}) {
    test::TempDir run_dir;
    SpawnOptions cmd = cli_command(script, run_dir.path(), test::fake_system({{"PATH", "/usr/bin:/bin"}}));
    CancelFlag cancel{false};
    CliParserState state;
    ScriptRun r;
    auto [tx, rx] = make_channel<AiEvent>();
    EventSink sink{std::move(tx), {}};
    r.outcome = run_cli(
        std::move(cmd), std::move(input), cancel, state, sink,
        [&](CliParserState&, EventSink&, std::string_view line) {
            r.lines.emplace_back(line);
            if (on_line) on_line(line, cancel);
        },
        timings);
    return r;
}

TEST(RunCli, LinesInputAndExitStatus) {
    test::TempDir dir;
    auto script = test::write_script(dir / "tool",
                                     "cat > \"" + (dir / "stdin.txt").string() + "\"\n"
                                     "pwd > \"" + (dir / "cwd.txt").string() + "\"\n"
                                     "printf 'first\\n\\n   \\nsecond\\r\\n\\377bad\\nlast'\n"
                                     "exit 0\n");
    ScriptRun r = run_script(script, "the input\nwith two lines");
    ASSERT_TRUE(r.outcome) << r.outcome.error();
    EXPECT_TRUE(r.outcome->success);
    // Empty and blank lines are dropped, the "\r" before a newline is cut, the invalid byte 0xFF
    // becomes U+FFFD, and "last" arrives without a closing newline. The literal is split before
    // "bad" because b, a and d are hex digits and would be read into the \xBD escape.
    EXPECT_EQ(r.lines, (std::vector<std::string>{"first", "second", "\xEF\xBF\xBD" "bad", "last"}));
    // cat ends only at end of input, so the script finishing at all shows that standard input was
    // closed after the text was written.
    EXPECT_EQ(test::read_file(dir / "stdin.txt"), "the input\nwith two lines");

    struct Case {
        const char* body;
        bool success;
    };
    // A shell that kills itself with a signal has no exit code of its own, and must count as a
    // failure just as status 1 does.
    for (auto c : {Case{"exit 1\n", false}, Case{"kill -TERM $$\n", false}, Case{"exit 0\n", true}}) {
        auto s = test::write_script(dir / "status", c.body);
        ScriptRun st = run_script(s);
        ASSERT_TRUE(st.outcome);
        EXPECT_EQ(st.outcome->success, c.success) << c.body;
    }
}

TEST(RunCli, AChildThatDoesNotReadItsLargeInputDoesNotHurt) {
    test::TempDir dir;
    auto script = test::write_script(dir / "tool", "echo done\nexit 0\n");
    // 4 MiB is far more than a pipe holds, so input is still unwritten when the child exits. The
    // broken pipe must neither fail the run nor end the test process with SIGPIPE.
    ScriptRun r = run_script(script, std::string(4 << 20, 'x'));
    ASSERT_TRUE(r.outcome);
    EXPECT_TRUE(r.outcome->success);
    EXPECT_EQ(r.lines, std::vector<std::string>{"done"});
}

TEST(RunCli, KeepsTheLastTwoThousandCharactersOfStandardError) {
    test::TempDir dir;
    std::string err;
    // 2500 pairs of a three-byte and a one-byte character, then one invalid byte: 5001 characters
    // in 10001 bytes, so a limit counted in bytes would give a different tail.
    for (int i = 0; i < 2500; ++i) err += "あb";
    err += "\xFF";
    test::write_file(dir / "err.txt", err);
    auto script = test::write_script(dir / "tool", "cat \"" + (dir / "err.txt").string() + "\" >&2\nexit 3\n");
    ScriptRun r = run_script(script);
    ASSERT_TRUE(r.outcome);
    EXPECT_FALSE(r.outcome->success);
    std::string expected;
    // The last 2000 characters are the replacement character (1), 999 whole pairs (1998) and the
    // "b" of the pair before them (1). The cut falls inside a pair but never inside a character.
    for (int i = 0; i < 999; ++i) expected += "あb";
    expected = "b" + expected + "\xEF\xBF\xBD";
    EXPECT_EQ(r.outcome->stderr_tail, expected);
}

TEST(RunCli, StartFailureIsAMessage) {
    // Fixes the interface language, since the message is compared word for word.
    test::InterfaceLanguage english(ENGLISH_ROW);
    ScriptRun r = run_script("/nonexistent/claude");
    ASSERT_FALSE(r.outcome);
    EXPECT_EQ(r.outcome.error(), "Couldn't start the CLI: No such file or directory (os error 2)");
}

TEST(RunCli, CancelKillsTheWholeGroupIncludingAGrandchild) {
    test::InterfaceLanguage english(ENGLISH_ROW);
    test::TempDir dir;
    // The grandchild keeps standard output open, so the run can only end
    // once it is dead too.
    auto script = test::write_script(dir / "tool",
                                     "sleep 300 &\n"
                                     "echo $! > \"" + (dir / "grandchild.pid").string() + "\"\n"
                                     "echo $$ > \"" + (dir / "child.pid").string() + "\"\n"
                                     "echo started\n"
                                     "sleep 300\n");
    auto start = std::chrono::steady_clock::now();
    ScriptRun r = run_script(script, "", {}, [](std::string_view line, CancelFlag& cancel) {
        // The script prints "started" after writing both pid files, so cancelling on this line
        // guarantees that they can be read below.
        if (line == "started") cancel.store(true);
    });
    // Both sleeps last 300 seconds, so ending within 10 means they were killed rather than waited
    // for.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    ASSERT_FALSE(r.outcome);
    EXPECT_EQ(r.outcome.error(), "Cancelled");
    pid_t grandchild = std::stoi(test::read_file(dir / "grandchild.pid"));
    pid_t child = std::stoi(test::read_file(dir / "child.pid"));
    // The grandchild isn't ours to wait for, so its exit may lag and is polled. The child must
    // already be gone when the run returns, so it is checked once.
    EXPECT_TRUE(test::process_gone_soon(grandchild));
    EXPECT_FALSE(test::process_running(child));
}

// The cancel flag raised after the child was reaped must not lead to any
// signal: the id may already belong to another process.
TEST(RunCli, NoSignalAfterTheChildWasReaped) {
    test::TempDir dir;
    auto script = test::write_script(dir / "tool", "echo hi\nexit 0\n");
    // Points at run_script's own flag from the first line on. The script prints "hi" so that the
    // pointer is set before after_reap uses it.
    CancelFlag* flag = nullptr;
    CliTimings timings;
    timings.watchdog_period = std::chrono::hours(1);  // the watchdog wakes only when told
    timings.after_reap = [&] { flag->store(true); };
    ScriptRun r = run_script(script, "", timings, [&](std::string_view, CancelFlag& cancel) { flag = &cancel; });
    // The flag is up by now, yet the outcome is a success and not "Cancelled": a cancel that comes
    // after the reaping leaves the finished run's result alone.
    ASSERT_TRUE(r.outcome) << r.outcome.error();
    EXPECT_TRUE(r.outcome->success);
}

}  // namespace
}  // namespace bw
