// The program's exit status when the window runner cannot start.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

// Starts the built executable as a child process with a chosen environment, drains its stderr
// through a pipe to end of file, then reaps it and hands exit status and text to the test.
extern char** environ;

namespace {

struct Outcome {
    // Stays -1 when the pipe or the spawn fails, a value no finished child yields.
    int status = -1;
    std::string err;
};

// Runs the program with `env` as its whole environment; collects stderr.
Outcome run_program(std::vector<std::string> env) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    // Borrows the strings in `env`, which must stay unchanged until the spawn returns.
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(BW_BRINDLEWICK_EXE), nullptr};
    pid_t pid = 0;
    int rc = posix_spawn(&pid, BW_BRINDLEWICK_EXE, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // While the parent holds this write end, the read loop below would never see end of file.
    close(pipe_fds[1]);
    Outcome out;
    if (rc != 0) {
        close(pipe_fds[0]);
        return out;
    }
    char buf[512];
    ssize_t n;
    while ((n = read(pipe_fds[0], buf, sizeof buf)) > 0) out.err.append(buf, std::size_t(n));
    close(pipe_fds[0]);
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    // Exit code 1 gives 1; death by signal 11 gives 139.
    out.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    return out;
}

TEST(Program, WithoutADisplayPrintsTheErrorAndExitsWithOne) {
    std::vector<std::string> env;
    if (const char* home = getenv("HOME")) env.push_back(std::string("HOME=") + home);
    Outcome out = run_program(env);  // no DISPLAY, no WAYLAND_DISPLAY
    EXPECT_EQ(out.status, 1);
    ASSERT_TRUE(out.err.starts_with("Error: ")) << out.err;
    EXPECT_TRUE(out.err.ends_with("\n"));
    // A bare "Error: \n" is 8 characters and passes both checks above, so 9 are needed.
    EXPECT_GT(out.err.size(), std::string("Error: \n").size());
}

}  // namespace
