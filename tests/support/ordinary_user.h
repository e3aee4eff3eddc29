#pragma once
// Runs part of a test without the rights of root, so that permission bits
// bite as they do for a user: in a child process that, when the test runs as
// root, becomes "nobody" first. Everything the child touches must be
// reachable by that user (see open_to_everyone).
//
//   open_to_everyone(dir.path());
//   const std::string what = run_as_ordinary_user([&] { …; return std::string(ok ? "" : "why"); });
//   EXPECT_EQ(what, "");
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

namespace bw::test {

inline constexpr uid_t NOBODY = 65534;

// Lets every user enter and write `dir` (a test's TempDir is made for its
// owner only).
inline void open_to_everyone(const std::filesystem::path& dir) {
    ::chmod(dir.c_str(), 0777);
}

// `body`'s text, read back from the child; "could not become an ordinary
// user" or "the child ended without a word" when it did not run to its end.
inline std::string run_as_ordinary_user(const std::function<std::string()>& body) {
    int fds[2];
    if (::pipe(fds) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child < 0) return "no fork";
    if (child == 0) {
        ::close(fds[0]);
        std::string out;
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(NOBODY) != 0 || ::setuid(NOBODY) != 0))
            out = "could not become an ordinary user";
        else
            out = "ran:" + body();
        std::size_t done = 0;
        while (done < out.size()) {
            const ssize_t n = ::write(fds[1], out.data() + done, out.size() - done);
            if (n <= 0) break;
            done += std::size_t(n);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string got;
    char buf[512];
    for (;;) {
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n > 0) got.append(buf, std::size_t(n));
        else if (n == 0 || errno != EINTR) break;
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (got.rfind("ran:", 0) != 0) return got.empty() ? "the child ended without a word" : got;
    return got.substr(4);
}

}  // namespace bw::test
