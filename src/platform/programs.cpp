/*
 * Finds programs by plain name in a list of folders, runs them, and opens addresses and files
 * through the desktop. open_url and open_path go through spawn_program, which watches briefly for
 * an early failure and leaves a child still running to reap_in_background. reveal_path first asks
 * the file manager by way of run_captured and falls back to open_path. run_captured stays with its
 * child until it ends or the time limit passes, collecting output as it comes. Both ways reap the
 * child, after which its pid must not be used again.
 */
#include "platform/programs.h"

#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>

#include "platform/threads.h"

extern char** environ;

namespace bw {

namespace {

constexpr std::string_view OPENER = "xdg-open";

// Decodes one UTF-8 character for the address filter; invalid bytes count
// as a character of their own that is neither white space nor control.
char32_t next_char(std::string_view s, std::size_t& i) {
    auto b = static_cast<unsigned char>(s[i]);
    // The leading bits give the length. For the bytes C2 A0 it is 2: C2 masked with 0x1F leaves 2,
    // and 2 shifted by 6 with 0x20 added gives U+00A0, the no-break space.
    int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
    // A sequence cut off by the end of the text is taken as one byte, so the loop below never
    // reads past it.
    if (i + len > s.size()) len = 1;
    char32_t c = len == 1 ? b : b & (0x7F >> len);
    for (int k = 1; k < len; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    i += len;
    return c;
}

bool is_white_or_control(char32_t c) {
    bool white = (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
                 (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
                 c == 0x3000;
    bool control = c <= 0x1F || (c >= 0x7F && c <= 0x9F);
    return white || control;
}

bool starts_with_ascii_nocase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

std::string signal_name(int sig) {
    // The abbreviation lacks its prefix: 9 gives "KILL", returned as "SIGKILL". It is null for a
    // number that is no known signal.
    const char* abbrev = ::sigabbrev_np(sig);
    return abbrev ? "SIG" + std::string(abbrev) : "unknown";
}

// Reads what is there now; false at end of file or on an error.
bool read_some(int fd, std::string& into, std::size_t limit) {
    char buf[16384];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            // Bytes beyond the limit are read and thrown away. Stopping the reads instead would
            // let the pipe fill and block the child. With a limit of 100 and 90 bytes held, a read
            // of 50 keeps 10.
            std::size_t keep = into.size() < limit ? std::min(limit - into.size(), static_cast<std::size_t>(n)) : 0;
            into.append(buf, keep);
            return true;
        }
        if (n < 0 && errno == EINTR) continue;
        return false;
    }
}

}  // namespace

const ProgramFolders& system_program_folders() {
    static const ProgramFolders folders = {"/usr/bin",       "/bin",           "/usr/sbin", "/sbin",
                                           "/usr/local/bin", "/opt/homebrew/bin", "/run/current-system/sw/bin"};
    return folders;
}

bool is_executable_file(const std::filesystem::path& path) {
    struct stat st {};
    // stat follows symbolic links, so a link to a program counts. One execute bit of the three is
    // enough, even if it does not apply to this user.
    if (::stat(path.c_str(), &st) != 0) return false;
    return S_ISREG(st.st_mode) && (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
}

std::optional<std::filesystem::path> find_program(std::string_view name, const ProgramFolders& folders) {
    // A slash would let the name lead out of the given folders.
    if (name.empty() || name.find('/') != std::string_view::npos) return std::nullopt;
    for (const auto& folder : folders) {
        auto candidate = folder / std::string(name);
        // The first match wins, so the order of the folders is their priority.
        if (is_executable_file(candidate)) return candidate;
    }
    return std::nullopt;
}

void reap_in_background(pid_t pid) {
    // The thread blocks in wait_child until the child ends, so the caller need not wait and no
    // zombie remains.
    auto started = start_named_thread("bw-reaper", [pid] { wait_child(pid); });
    // Without a thread the child is reaped here; a desktop opener returns at once.
    if (!started) wait_child(pid);
}

std::expected<void, std::string> spawn_program(std::string_view name, const std::vector<std::string>& args,
                                               const ProgramFolders& folders, std::chrono::milliseconds settle) {
    auto path = find_program(name, folders);
    if (!path) return std::unexpected(std::string(name) + " not found");
    SpawnOptions options;
    options.argv.push_back(path->string());
    options.argv.insert(options.argv.end(), args.begin(), args.end());
    auto child = spawn_process(options);
    if (!child) return std::unexpected(std::string(name) + ": " + child.error());
    // An opener that cannot do its job (no browser, no handler for the
    // file) says so with its exit status at once; one still running after
    // the wait has handed over, and is reaped whenever it ends.
    const auto deadline = std::chrono::steady_clock::now() + settle;
    for (;;) {
        // The status is checked before the deadline, so even a settle time of zero looks once.
        if (std::optional<ExitStatus> ended = try_wait_child(child->pid)) {
            if (ended->success()) return {};
            return std::unexpected(std::string(name) + ": " + exit_status_text(*ended));
        }
        if (std::chrono::steady_clock::now() >= deadline) break;
        ::poll(nullptr, 0, 10);
    }
    reap_in_background(child->pid);
    return {};
}

std::expected<void, std::string> open_url(std::string_view url, const ProgramFolders& folders) {
    // xdg-open also accepts file paths and other schemes; requiring http or https keeps those out
    // of this function.
    if (!starts_with_ascii_nocase(url, "http://") && !starts_with_ascii_nocase(url, "https://"))
        return std::unexpected("unsupported URL");
    // next_char moves i past the character it decodes, which is why the loop has no step of its
    // own.
    for (std::size_t i = 0; i < url.size();)
        if (is_white_or_control(next_char(url, i))) return std::unexpected("unsupported URL");
    return spawn_program(OPENER, {std::string(url)}, folders);
}

std::expected<void, std::string> open_path(const std::filesystem::path& path, const ProgramFolders& folders) {
    return spawn_program(OPENER, {path.string()}, folders);
}

std::string file_uri(const std::filesystem::path& path) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string uri = "file://";
    // The bytes are taken as unsigned so that c >> 4 stays within 0 to 15 for values from 0x80 up.
    // A space (0x20) becomes %20, while '/' is kept as the separator.
    for (unsigned char c : path.string()) {
        bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '.' || c == '_' || c == '~' || c == '/';
        if (keep) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += HEX[c >> 4];
            uri += HEX[c & 0xF];
        }
    }
    return uri;
}

std::expected<void, std::string> reveal_path(const std::filesystem::path& path, const ProgramFolders& folders) {
    // The file manager answers at once or not at all; a short wait tells
    // whether one took the request, so the folder can be opened instead.
    if (auto gdbus = find_program("gdbus", folders)) {
        SpawnOptions options;
        // The path goes in as a quoted string inside an array. file_uri writes a single quote as
        // %27, so a quote in a file name cannot end that string early.
        options.argv = {gdbus->string(),
                        "call",
                        "--session",
                        "--timeout",
                        "3",
                        "--dest",
                        "org.freedesktop.FileManager1",
                        "--object-path",
                        "/org/freedesktop/FileManager1",
                        "--method",
                        "org.freedesktop.FileManager1.ShowItems",
                        "['" + file_uri(path) + "']",
                        ""};
        options.out = StdStream::Null;
        options.err = StdStream::Null;
        // The limit of 4000 ms lies above the 3 seconds given to gdbus, so gdbus normally gives up
        // by itself before it is killed. No output is kept, as both streams go to /dev/null.
        auto run = run_captured(std::move(options), 0, std::chrono::milliseconds(4000));
        if (run && run->status.success()) return {};
    }
    return open_path(path.parent_path(), folders);
}

std::string exit_status_text(const ExitStatus& status) {
    // Signal 15 reads "signal: 15 (SIGTERM)". The signal is tested first because the code is then
    // only -1.
    if (status.signal != 0) return "signal: " + std::to_string(status.signal) + " (" + signal_name(status.signal) + ")";
    return "exit status: " + std::to_string(status.code);
}

std::vector<std::string> environment_with(
    std::initializer_list<std::pair<std::string_view, std::string_view>> vars) {
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) {
        std::string_view entry(*e);
        if (is_private_variable(entry)) continue;
        bool replaced = false;
        for (const auto& [name, value] : vars)
            if (entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=') replaced = true;
        if (!replaced) env.emplace_back(entry);
    }
    // Inherited entries with these names were left out above, so a new value does not compete with
    // an old one. The private-variable filter does not apply here: a caller who names such a
    // variable passes it on.
    for (const auto& [name, value] : vars) env.push_back(std::string(name) + "=" + std::string(value));
    return env;
}

std::expected<CapturedRun, std::string> run_captured(SpawnOptions options, std::size_t limit,
                                                     std::optional<std::chrono::milliseconds> time_limit) {
    // These two override the caller's choice. Without input the child cannot wait for someone to
    // type, and with its own group the time limit can also kill the processes it started.
    options.in = StdStream::Null;
    options.own_process_group = true;
    auto child = spawn_process(options);
    if (!child) return std::unexpected(child.error());

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    CapturedRun run;
    // Streams that were not set to Pipe have an empty descriptor and are skipped below, as are
    // those closed at end of file.
    std::array<std::pair<UniqueFd*, std::string*>, 2> streams{{{&child->out, &run.out}, {&child->err, &run.err}}};
    std::optional<ExitStatus> ended;
    for (;;) {
        std::array<pollfd, 2> fds{};
        nfds_t count = 0;
        std::array<std::size_t, 2> which{};
        for (std::size_t i = 0; i < streams.size(); ++i) {
            if (!*streams[i].first) continue;
            fds[count] = {streams[i].first->get(), POLLIN, 0};
            // Maps a poll slot back to its stream: with only the error stream open, slot 0 holds
            // stream 1.
            which[count++] = i;
        }
        // The end is checked before polling. Whatever the child wrote is then already in the pipe,
        // so an empty poll afterwards means its output has been drained.
        if (!ended) ended = try_wait_child(child->pid);
        // After the child's end only what is already buffered is read: a
        // grandchild may hold the pipe open without ever writing.
        int wait_ms = ended ? 0 : 30;
        if (count == 0 && ended) break;
        if (time_limit && !ended && Clock::now() - start >= *time_limit) {
            // The kill comes before the reap, while the pid still belongs to the child. Output
            // collected so far stays in the result.
            signal_process_group(child->pid, SIGKILL);
            run.status = wait_child(child->pid);
            run.timed_out = true;
            return run;
        }
        if (count == 0) {
            ::poll(nullptr, 0, wait_ms);
            continue;
        }
        int ready = ::poll(fds.data(), count, wait_ms);
        if (ready < 0 && errno != EINTR) break;
        if (ready == 0 && ended) break;
        for (nfds_t k = 0; k < count; ++k) {
            // A hang-up sets revents too; the read then returns 0 and the stream is closed, which
            // takes it out of the next round.
            if (fds[k].revents == 0) continue;
            auto& [fd, into] = streams[which[k]];
            if (!read_some(fd->get(), *into, limit)) fd->reset();
        }
    }
    run.status = ended ? *ended : wait_child(child->pid);
    return run;
}

}  // namespace bw
