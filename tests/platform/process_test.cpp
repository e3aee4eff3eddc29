#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <sstream>

#include "support/temp_dir.h"

namespace bw {
namespace {

Child spawn_sh(const std::string& script, SpawnOptions o = {}) {
    o.argv = {"/bin/sh", "-c", script};
    if (o.out == StdStream::Null) o.out = StdStream::Pipe;
    auto c = spawn_process(o);
    EXPECT_TRUE(c.has_value()) << (c ? "" : c.error());
    return c ? std::move(*c) : Child{};
}

std::string out_of(Child& c) { return read_to_end(c.out.get()).value_or("<read error>"); }

TEST(Process, PipesCarryAllThreeStreamsAndTheExitCode) {
    SpawnOptions o;
    o.in = StdStream::Pipe;
    o.err = StdStream::Pipe;
    Child c = spawn_sh("read line; echo \"got $line\"; echo oops >&2; exit 3", o);
    ASSERT_TRUE(c.in);
    ASSERT_EQ(::write(c.in.get(), "hello\n", 6), 6);
    c.in.reset();  // end of file for the child
    EXPECT_EQ(out_of(c), "got hello\n");
    EXPECT_EQ(read_to_end(c.err.get()).value_or(""), "oops\n");
    EXPECT_EQ(wait_child(c.pid), (ExitStatus{3, 0}));
}

TEST(Process, EnvironmentAndWorkingFolderAreTheOnesGiven) {
    test::TempDir dir;
    SpawnOptions o;
    o.env = std::vector<std::string>{"ONLY=this"};
    o.cwd = dir.path();
    Child c = spawn_sh("echo \"$ONLY|${HOME:-nohome}|$(pwd)\"", o);
    EXPECT_EQ(out_of(c), "this|nohome|" + dir.path().string() + "\n");
    EXPECT_TRUE(wait_child(c.pid).success());
}

TEST(Process, AProgramThatDoesNotExistIsAnErrorNotAChild) {
    SpawnOptions o;
    o.argv = {"/nonexistent/definitely-not-here"};
    auto c = spawn_process(o);
    ASSERT_FALSE(c.has_value());
    EXPECT_NE(c.error().find("os error 2"), std::string::npos) << c.error();
    o.argv = {};
    EXPECT_FALSE(spawn_process(o).has_value());
}

TEST(Process, NoDescriptorOfOursReachesTheChild) {
    // Opened deliberately without close-on-exec.
    // A high number, so it can't be mistaken for the one ls opens itself.
    int opened = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(opened, 0);
    int leaked = ::dup2(opened, 57);
    ::close(opened);
    ASSERT_EQ(leaked, 57);
    Child c = spawn_sh("ls /proc/self/fd");
    std::string fds = out_of(c);
    ::close(leaked);
    wait_child(c.pid);
    std::istringstream in(fds);
    std::string fd;
    std::vector<std::string> seen;
    while (in >> fd) seen.push_back(fd);
    // 0, 1, 2 and the folder ls itself reads.
    EXPECT_LE(seen.size(), 4u) << fds;
    for (const auto& s : seen) EXPECT_NE(s, std::to_string(leaked));
}

TEST(Process, IgnoredSignalsAreBackToDefaultsInTheChild) {
    ignore_sigpipe();
    Child c = spawn_sh("grep SigIgn /proc/self/status");
    std::string line = out_of(c);
    wait_child(c.pid);
    // SigIgn is a hex mask; SIGPIPE (13) is bit 12.
    auto hex = line.substr(line.find_first_of("0123456789abcdef", line.find(':')));
    unsigned long long mask = std::stoull(hex, nullptr, 16);
    EXPECT_EQ(mask & (1ull << (SIGPIPE - 1)), 0u) << line;
}

TEST(Process, OwnGroupCanBeSignalledWholeAndIsReapedOnce) {
    SpawnOptions o;
    o.own_process_group = true;
    // A grandchild in the same group keeps running until the group is signalled.
    Child c = spawn_sh("sleep 30 & echo started; wait", o);
    std::string first(8, '\0');
    ASSERT_EQ(::read(c.out.get(), first.data(), 8), 8);
    EXPECT_EQ(first, "started\n");
    EXPECT_EQ(::getpgid(c.pid), c.pid);
    EXPECT_FALSE(try_wait_child(c.pid).has_value());
    EXPECT_TRUE(signal_process_group(c.pid, SIGKILL));
    EXPECT_EQ(wait_child(c.pid).signal, SIGKILL);
    // The grandchild was in the group too: its end of the pipe closed.
    EXPECT_EQ(out_of(c), "");
    EXPECT_EQ(try_wait_child(c.pid), (ExitStatus{}));  // not ours any more
    EXPECT_FALSE(signal_process_group(0, SIGKILL));
    EXPECT_FALSE(signal_process_group(1, SIGKILL));
}

TEST(Process, NullStreamsReadEmptyAndSwallowOutput) {
    SpawnOptions o;
    o.argv = {"/bin/sh", "-c", "cat; echo gone; echo gone >&2"};
    auto c = spawn_process(o);
    ASSERT_TRUE(c.has_value());
    EXPECT_FALSE(c->in);
    EXPECT_FALSE(c->out);
    EXPECT_TRUE(wait_child(c->pid).success());
}

}  // namespace
}  // namespace bw
