// The built program's one-shot commands: exit status and the exact bytes on
// standard output and standard error. No display is given: these commands
// must never touch the window system.
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

// Starts the built program as a child process and checks its exit status and what it writes to
// standard output and standard error. A test calls run_with on the fixture, which builds a small
// environment around a temporary directory and passes it to run_program. That spawns the child,
// drains both pipes until they close, reaps it and returns a ProgramRun. Runs within one test
// share the directory, so a file written before a run is seen by it and by later ones.
struct ProgramRun {
    // Stays -1 when nothing was spawned, a value no finished child can give.
    int status = -1;
    std::string out, err;
};

ProgramRun run_program(const std::vector<std::string>& args, std::vector<std::string> env, const std::string& cwd) {
    int out_pipe[2], err_pipe[2];
    if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) return {};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out_pipe[1], 1);
    posix_spawn_file_actions_adddup2(&fa, err_pipe[1], 2);
    posix_spawn_file_actions_addclose(&fa, out_pipe[0]);
    posix_spawn_file_actions_addclose(&fa, err_pipe[0]);
    // The working directory, through a shell-free helper: chdir in the child.
    std::vector<std::string> argv_s = {"/usr/bin/env", "-C", cwd, BW_BRINDLEWICK_EXE};
    argv_s.insert(argv_s.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers refer into argv_s, so that vector must not change from here until the spawn.
    for (auto& a : argv_s) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    // rc only covers starting env itself; if env can't run the program, that shows up as env's own
    // exit status, 127 when it isn't found.
    const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    // The parent must drop its write ends, or read would never report end of file and the loop
    // below would wait forever.
    close(out_pipe[1]);
    close(err_pipe[1]);
    ProgramRun r;
    if (rc != 0) {
        close(out_pipe[0]);
        close(err_pipe[0]);
        return r;
    }
    pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&r.out, &r.err};
    int open_fds = 2;
    // Both pipes are drained together: reading one to its end first could deadlock with a child
    // blocked on the other, full one.
    while (open_fds > 0 && poll(fds, 2, -1) > 0) {
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            char buf[4096];
            const ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                sinks[i]->append(buf, std::size_t(n));
            } else {
                close(fds[i].fd);
                // poll skips negative descriptors, so a finished pipe no longer wakes the loop.
                fds[i].fd = -1;
                --open_fds;
            }
        }
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    // Death by a signal maps to 128 plus its number, as shells do: SIGTERM (15) gives 143.
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    return r;
}

struct OneShot : ::testing::Test {
    bw::test::TempDir dir{"bw-program"};
    ProgramRun run_with(const std::vector<std::string>& args, const std::string& lang = "en") {
        // These three variables are the child's whole environment; nothing, DISPLAY included, is
        // inherited from the test run.
        return run_program(args, {"HOME=" + dir.path().string(), "XDG_CONFIG_HOME=" + (dir.path() / "cfg").string(),
                          "BRINDLE_WICK_LANG=" + lang},
                   dir.path().string());
    }
    // Must match the XDG_CONFIG_HOME that run_with sets.
    std::string config_path() const { return (dir.path() / "cfg" / "brindlewick" / "config.json").string(); }
};

TEST_F(OneShot, VersionIsTheSameInEveryLanguage) {
    for (const char* lang : {"en", "ja", "ar"}) {
        for (const char* flag : {"-V", "--version"}) {
            ProgramRun r = run_with({flag}, lang);
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.out, "BrindleWick 1.0.0\n") << lang;
            EXPECT_EQ(r.err, "");
        }
    }
}

TEST_F(OneShot, HelpAfterAnUnknownOptionAndNotBefore) {
    ProgramRun r = run_with({"--bogus", "--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "brindlewick: unknown option --bogus (see --help)\n");
    EXPECT_TRUE(r.out.starts_with("BrindleWick 1.0.0 — a local-first Markdown note editor\n\nUsage:\n"));
    EXPECT_NE(r.out.find("    Settings  " + config_path() + "\n"), std::string::npos) << r.out;
    EXPECT_TRUE(r.out.ends_with("Normally follows the OS\n\n"));

    // Options act in order and help ends the run, so the unknown one behind it is never reported.
    ProgramRun r2 = run_with({"--help", "--bogus"});
    EXPECT_EQ(r2.err, "");
    EXPECT_EQ(r2.out, r.out);
}

TEST_F(OneShot, JapaneseHelpFromTheEnvironmentOrTheSettings) {
    ProgramRun r = run_with({"-h"}, "ja");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.starts_with("BrindleWick 1.0.0 — ローカル Markdown ノートエディタ\n")) << r.out;

    // A fixed language in the settings beats the environment.
    bw::test::write_file(config_path(), "{\"language\": \"ja\"}");
    ProgramRun fixed = run_with({"-h", "--x"}, "en");
    EXPECT_TRUE(fixed.out.starts_with("BrindleWick 1.0.0 — ローカル")) << fixed.out;
    EXPECT_EQ(fixed.err, "");
}

TEST_F(OneShot, ExportIconDefaultsAndMessage) {
    ProgramRun r = run_with({"--export-icon"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Wrote a 512×512 logo to icon.png\n");
    EXPECT_TRUE(std::filesystem::exists(dir / "icon.png"));

    // Exact output also shows that --fonts after the export prints nothing.
    ProgramRun ja = run_with({"--export-icon", "a.png", "--fonts"}, "ja");
    EXPECT_EQ(ja.status, 0);
    EXPECT_EQ(ja.out, "a.png に 512×512 のロゴを書き出しました\n");
}

TEST_F(OneShot, ExportIconsListsThirteenFiles) {
    ProgramRun r = run_with({"--export-icons"});
    EXPECT_EQ(r.status, 0);
    std::string want;
    // Nine PNG sizes plus the four files below make thirteen, compared in this order.
    for (int s : {16, 24, 32, 48, 64, 128, 256, 512, 1024}) want += "icons/png/" + std::to_string(s) + ".png\n";
    want += "icons/icon.ico\nicons/icon.icns\nicons/wizard.bmp\nicons/header.bmp\n";
    EXPECT_EQ(r.out, want);
    EXPECT_EQ(r.err, "");
}

TEST_F(OneShot, IconFailuresExitWithOne) {
    // A regular file where a directory is needed makes the write fail even for root, unlike a
    // permission bit.
    bw::test::write_file(dir / "blocker", "x");
    ProgramRun one = run_with({"--export-icon", "blocker/x.png"});
    EXPECT_EQ(one.status, 1);
    EXPECT_EQ(one.out, "");
    EXPECT_TRUE(one.err.starts_with("brindlewick: couldn't write the logo: ")) << one.err;

    ProgramRun set = run_with({"--export-icons", "blocker"}, "ja");
    EXPECT_EQ(set.status, 1);
    EXPECT_TRUE(set.err.starts_with("brindlewick: ")) << set.err;
    // ロゴ appears in the Japanese single-logo message; a failure of the whole set must not use it.
    EXPECT_EQ(set.err.find("ロゴ"), std::string::npos);
}

TEST_F(OneShot, FontsReportNeedsNoDisplay) {
    ProgramRun r = run_with({"--fonts"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.starts_with("Recommended font pairing per theme:\n\n  Keep Light → Sans\n")) << r.out;
    EXPECT_NE(r.out.find("Fonts for other scripts:"), std::string::npos);
}

TEST_F(OneShot, ArgumentThatIsNotUtf8IsRefused) {
    // The bytes 0xFF and 0xFE never occur in UTF-8.
    ProgramRun r = run_with({"\xff\xfe.md"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "brindlewick: an argument is not valid UTF-8 text\n");
}

}  // namespace
