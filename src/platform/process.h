#pragma once
// Child processes: the one place where the program starts other programs.
// Programs run from an argument vector (never through a shell), every
// descriptor of ours stays out of the child, and signals the program ignores
// (SIGPIPE) are back to their defaults there.
//
//   bw::SpawnOptions o;
//   o.argv = {"/usr/bin/lpstat", "-e"};
//   o.out = bw::StdStream::Pipe;
//   auto child = bw::spawn_process(o);        // error text when it can't start
//   if (!child) …child.error()…
//   std::string text = bw::read_to_end(child->out.get()).value_or("");
//   bw::ExitStatus st = bw::wait_child(child->pid);
//
// Whoever spawns a child waits for it (wait_child, or try_wait_child until it
// reports an end): an unreaped child stays a zombie.
#include <sys/types.h>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bw {

// A file descriptor that closes itself.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& o) noexcept : fd_(o.release()) {}
    UniqueFd& operator=(UniqueFd&& o) noexcept {
        if (this != &o) reset(o.release());
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { reset(); }

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset(int fd = -1);

private:
    int fd_ = -1;
};

enum class StdStream : uint8_t { Null, Pipe, Inherit };

struct SpawnOptions {
    std::vector<std::string> argv;                // argv[0] is the program's path; no PATH search
    std::optional<std::vector<std::string>> env;  // "NAME=value" entries; none: ours without PRIVATE_VARIABLES
    std::optional<std::filesystem::path> cwd;
    bool own_process_group = false;               // the child leads a new group (pgid == pid)
    StdStream in = StdStream::Null;
    StdStream out = StdStream::Null;
    StdStream err = StdStream::Null;
};

// A started child. The pipe ends are ours (close-on-exec); the ones not asked
// for are empty.
struct Child {
    pid_t pid = -1;
    UniqueFd in;   // write to the child's standard input; reset() to send end of file
    UniqueFd out;  // read its standard output
    UniqueFd err;  // read its standard error
};

// Starts a child. The error says why it could not start ("No such file or
// directory (os error 2)").
std::expected<Child, std::string> spawn_process(const SpawnOptions& options);

struct ExitStatus {
    int code = -1;    // exit code; -1 when killed by a signal or unknown
    int signal = 0;   // the signal that ended it, else 0
    bool success() const { return code == 0 && signal == 0; }
    bool operator==(const ExitStatus&) const = default;
};

// Reaps the child if it has ended; none while it still runs. A child that is
// not ours (already reaped) reports code -1.
std::optional<ExitStatus> try_wait_child(pid_t pid);

// Waits for the child to end and reaps it.
ExitStatus wait_child(pid_t pid);

// Sends `sig` to every process of the group led by `pgid`. False when the
// group no longer exists. Only call it for a child not yet reaped: after the
// reap the id may belong to someone else.
bool signal_process_group(pid_t pgid, int sig);

// Sends `sig` to one process. The same caution: only for a child not yet
// reaped.
bool signal_process(pid_t pid, int sig);

// Reads until end of file (retrying interrupted reads). The error is the errno.
std::expected<std::string, int> read_to_end(int fd);

// One read of at most `size` bytes (retrying interrupted reads); 0 means end
// of file. The error is the errno.
std::expected<std::size_t, int> read_some(int fd, char* buffer, std::size_t size);

// Variables that hold the program's own secrets (the AI providers' API
// keys). No child inherits them; only a command that lists one in its own
// `env` passes it on.
inline constexpr std::string_view PRIVATE_VARIABLES[] = {"ANTHROPIC_API_KEY", "OPENAI_API_KEY"};
// True for a "NAME=value" entry (or a bare name) of PRIVATE_VARIABLES.
bool is_private_variable(std::string_view entry);

// Our own environment as "NAME=value" entries, to pass on with changes;
// without PRIVATE_VARIABLES.
std::vector<std::string> current_environment();

// Makes a write to a closed pipe an EPIPE error instead of killing the
// program. Idempotent; spawn_process calls it.
void ignore_sigpipe();

}  // namespace bw
