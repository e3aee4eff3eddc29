/*
 * Starts child processes with posix_spawn, reaps or signals them, and reads from descriptors.
 * spawn_process first records the child's streams, descriptor closing and folder as file actions,
 * then sets its signal state and environment, and starts it. The caller receives the pid and our
 * pipe ends, and has to reap that pid with wait_child or try_wait_child; signals may be sent only
 * before that. Calls that a signal interrupts are repeated, so callers do not see EINTR from reads
 * or waits.
 */
#include "platform/process.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <mutex>

#include "platform/file_io.h"

extern char** environ;

namespace bw {

void UniqueFd::reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

void ignore_sigpipe() {
    static std::once_flag once;
    std::call_once(once, [] { ::signal(SIGPIPE, SIG_IGN); });
}

namespace {

// Holds the spawn attribute objects so every exit path destroys them.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attr);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
    }
};

struct PipePair {
    UniqueFd read, write;
};

std::expected<PipePair, int> make_pipe() {
    int fds[2];
    // Close-on-exec is set as the pipe is made, leaving no moment in which a spawn on another
    // thread could inherit an end. A stray copy of the write end would keep the reader from seeing
    // end of file.
    if (::pipe2(fds, O_CLOEXEC) != 0) return std::unexpected(errno);
    return PipePair{UniqueFd(fds[0]), UniqueFd(fds[1])};
}

// Arranges one of the child's standard streams. `ours` receives our end of a
// pipe; `theirs` keeps the child's end alive until the spawn is done.
int plan_stream(SpawnSetup& s, StdStream how, int target, bool child_reads, UniqueFd& ours,
                UniqueFd& theirs) {
    switch (how) {
    case StdStream::Inherit:
        return 0;
    case StdStream::Null:
        return posix_spawn_file_actions_addopen(&s.actions, target, "/dev/null",
                                                child_reads ? O_RDONLY : O_WRONLY, 0);
    case StdStream::Pipe: {
        auto p = make_pipe();
        if (!p) return p.error();
        if (child_reads) {
            theirs = std::move(p->read);
            ours = std::move(p->write);
        } else {
            theirs = std::move(p->write);
            ours = std::move(p->read);
        }
        // dup2 clears close-on-exec on the copy, so only the standard stream
        // reaches the child.
        return posix_spawn_file_actions_adddup2(&s.actions, theirs.get(), target);
    }
    }
    return EINVAL;
}

// An exit with code 3 gives {3, 0}, a death by SIGKILL gives {-1, 9}; a status that is neither
// gives {-1, 0}, which success() rejects.
ExitStatus decode_status(int status) {
    if (WIFEXITED(status)) return {WEXITSTATUS(status), 0};
    if (WIFSIGNALED(status)) return {-1, WTERMSIG(status)};
    return {-1, 0};
}

}  // namespace

std::expected<Child, std::string> spawn_process(const SpawnOptions& options) {
    ignore_sigpipe();
    if (options.argv.empty() || options.argv[0].empty()) return std::unexpected(os_error(ENOENT));

    SpawnSetup s;
    Child child;
    // The child's pipe ends must stay open until posix_spawn has run the recorded dup2 actions.
    // They close on return, so a reader of child.out can reach end of file once the child's side
    // is closed.
    UniqueFd child_in, child_out, child_err;
    int rc = plan_stream(s, options.in, STDIN_FILENO, true, child.in, child_in);
    if (rc == 0) rc = plan_stream(s, options.out, STDOUT_FILENO, false, child.out, child_out);
    if (rc == 0) rc = plan_stream(s, options.err, STDERR_FILENO, false, child.err, child_err);
    // Anything of ours that was opened without close-on-exec stays out too.
    if (rc == 0) rc = posix_spawn_file_actions_addclosefrom_np(&s.actions, 3);
    // The folder changes before the program is executed, so a relative argv[0] is looked up from
    // the new folder.
    if (rc == 0 && options.cwd) rc = posix_spawn_file_actions_addchdir_np(&s.actions, options.cwd->c_str());
    if (rc != 0) return std::unexpected(os_error(rc));

    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    sigset_t empty, defaults;
    sigemptyset(&empty);
    // Ignored signals would stay ignored across exec; the child gets defaults.
    sigemptyset(&defaults);
    for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD}) sigaddset(&defaults, sig);
    // A signal mask survives exec; without this the child would start with the signals blocked
    // that the calling thread blocks.
    posix_spawnattr_setsigmask(&s.attr, &empty);
    posix_spawnattr_setsigdefault(&s.attr, &defaults);
    if (options.own_process_group) {
        flags |= POSIX_SPAWN_SETPGROUP;
        // Group 0 means a new group whose id is the child's own pid, which lets callers give that
        // pid to signal_process_group.
        posix_spawnattr_setpgroup(&s.attr, 0);
    }
    posix_spawnattr_setflags(&s.attr, flags);

    std::vector<char*> argv;
    // The pointers borrow the strings in options, which outlive the call.
    for (const auto& a : options.argv) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    if (options.env) {
        for (const auto& e : *options.env) envp.push_back(const_cast<char*>(e.c_str()));
    } else {
        for (char** e = environ; e && *e; ++e)
            if (!is_private_variable(*e)) envp.push_back(*e);
    }
    envp.push_back(nullptr);
    char** env = envp.data();

    pid_t pid = -1;
    rc = posix_spawn(&pid, argv[0], &s.actions, &s.attr, argv.data(), env);
    // posix_spawn returns the error number itself, so errno is not consulted here.
    if (rc != 0) return std::unexpected(os_error(rc));
    child.pid = pid;
    return child;
}

std::optional<ExitStatus> try_wait_child(pid_t pid) {
    int status = 0;
    for (;;) {
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) return decode_status(status);
        if (r == 0) return std::nullopt;
        if (errno == EINTR) continue;
        // Other errors, such as ECHILD for a pid already reaped, count as an end with unknown
        // code, so a polling caller stops.
        return ExitStatus{};
    }
}

ExitStatus wait_child(pid_t pid) {
    int status = 0;
    for (;;) {
        pid_t r = ::waitpid(pid, &status, 0);
        if (r == pid) return decode_status(status);
        if (r < 0 && errno == EINTR) continue;
        return ExitStatus{};
    }
}

bool signal_process_group(pid_t pgid, int sig) {
    if (pgid <= 1) return false;  // never the caller's group or every process
    return ::kill(-pgid, sig) == 0;
}

bool signal_process(pid_t pid, int sig) {
    // kill takes 0 as the caller's own group and -1 as every process it may signal, and 1 is the
    // init process.
    if (pid <= 1) return false;
    return ::kill(pid, sig) == 0;
}

std::expected<std::size_t, int> read_some(int fd, char* buffer, std::size_t size) {
    for (;;) {
        ssize_t n = ::read(fd, buffer, size);
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) return std::unexpected(errno);
    }
}

bool is_private_variable(std::string_view entry) {
    for (std::string_view name : PRIVATE_VARIABLES)
        if (entry.starts_with(name) && (entry.size() == name.size() || entry[name.size()] == '=')) return true;
    return false;
}

std::vector<std::string> current_environment() {
    std::vector<std::string> out;
    for (char** e = environ; e && *e; ++e)
        if (!is_private_variable(*e)) out.emplace_back(*e);
    return out;
}

// End of file comes only when every holder of the write end has closed it, so a grandchild with
// the stream open can prolong this past the child's end. On an error the bytes read so far are
// dropped.
std::expected<std::string, int> read_to_end(int fd) {
    std::string out;
    char buf[16384];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            out.append(buf, static_cast<size_t>(n));
            continue;
        }
        if (n == 0) return out;
        if (errno == EINTR) continue;
        return std::unexpected(errno);
    }
}

}  // namespace bw
