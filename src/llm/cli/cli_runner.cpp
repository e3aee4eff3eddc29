#include "llm/cli/cli_runner.h"

#include <signal.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "i18n/unicode.h"
#include "llm/cli/terminal_text.h"
#include "llm/http_stream.h"
#include "llm/line_assembler.h"
#include "platform/file_io.h"
#include "platform/programs.h"
#include "platform/random.h"
#include "shape/display_text.h"

namespace bw {

namespace fs = std::filesystem;

std::optional<fs::path> run_dir_base(const SystemView& sys) {
    if (std::optional<std::string> xdg = sys.env ? sys.env("XDG_CACHE_HOME") : std::nullopt;
        xdg && !xdg->empty() && fs::path(*xdg).is_absolute())
        return fs::path(*xdg) / "brindlewick" / "ai";
    if (sys.home && (*sys.home / ".cache").is_absolute()) return *sys.home / ".cache" / "brindlewick" / "ai";
    return std::nullopt;
}

namespace {

constexpr auto MAX_RUN_DIR_AGE = std::chrono::seconds(86400);

// Folders of runs that a crash left behind, once they are a day old.
void remove_stale_run_dirs(const fs::path& base) {
    std::error_code ec;
    fs::directory_iterator it(base, ec);
    auto now = std::chrono::system_clock::now();
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::string name = text::decode_utf8_lossy(it->path().filename().native());
        if (!name.starts_with("run-")) continue;
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) != 0) continue;
        auto mtime = std::chrono::system_clock::time_point(std::chrono::seconds(st.st_mtim.tv_sec));
        if (mtime > now || now - mtime <= MAX_RUN_DIR_AGE) continue;
        std::error_code ignored;
        fs::remove_all(it->path(), ignored);
    }
}

fs::path temp_folder(const SystemView& sys) {
    if (std::optional<std::string> t = sys.env ? sys.env("TMPDIR") : std::nullopt; t && !t->empty()) return *t;
    return "/tmp";
}

}  // namespace

std::expected<fs::path, std::string> create_run_dir(const SystemView& sys) {
    auto hex = random_hex(12);
    if (!hex) return std::unexpected(hex.error());
    std::string name = "run-" + *hex;
    fs::path dir;
    if (std::optional<fs::path> base = run_dir_base(sys)) {
        std::error_code ec;
        fs::create_directories(*base, ec);
        if (ec) return std::unexpected(os_error(ec.value()));
        if (::chmod(base->c_str(), 0700) != 0) return std::unexpected(os_error(errno));
        remove_stale_run_dirs(*base);
        dir = *base / name;
    } else {
        dir = temp_folder(sys) / ("brindlewick-ai-" + name);
    }
    if (::mkdir(dir.c_str(), 0700) != 0) return std::unexpected(os_error(errno));
    return dir;
}

SpawnOptions cli_command(const fs::path& program, const fs::path& run_dir, const SystemView& sys) {
    SpawnOptions cmd;
    cmd.argv = {program.native()};
    cmd.cwd = run_dir;
    cmd.own_process_group = true;
    cmd.in = cmd.out = cmd.err = StdStream::Pipe;

    std::vector<fs::path> folders;
    if (program.has_parent_path()) folders.push_back(program.parent_path());
    for (auto& d : cli_search_dirs(sys)) folders.push_back(std::move(d));
    std::optional<std::string> path_value = std::string();
    for (std::size_t i = 0; i < folders.size(); ++i) {
        if (folders[i].native().find(':') != std::string::npos) {
            path_value.reset();  // can't be written into PATH; keep what we inherited
            break;
        }
        if (i) *path_value += ':';
        *path_value += folders[i].native();
    }

    cmd.env = path_value ? environment_with({{"PATH", *path_value}, {"NO_COLOR", "1"}})
                         : environment_with({{"NO_COLOR", "1"}});
    return cmd;
}

namespace {

constexpr std::size_t STDERR_TAIL_CHARS = 2000;

// The child's id and, once reaped, its status. The reaping test and every
// kill hold the same lock, so no signal can reach a reused process id.
struct ChildRecord {
    std::mutex mutex;
    std::condition_variable reaped_changed;
    pid_t pid = -1;
    bool reaped = false;
    ExitStatus status;
};

void cancel_watchdog(ChildRecord& child, const CancelFlag& cancel, std::atomic<bool>& killed,
                     std::chrono::milliseconds period) {
    std::unique_lock lock(child.mutex);
    for (;;) {
        if (child.reaped) return;
        if (cancel.load(std::memory_order_relaxed)) {
            killed.store(true);
            signal_process_group(child.pid, SIGKILL);
            signal_process(child.pid, SIGKILL);  // in case it left its group
            return;
        }
        child.reaped_changed.wait_for(lock, period);
    }
}

void feed_stdin(UniqueFd in, const std::string& input) {
    // A child that doesn't read makes the write fail with EPIPE (SIGPIPE is
    // ignored); either way the pipe is closed so the child sees its end.
    (void)write_all(in.get(), input);
}

std::string read_tail(UniqueFd err) {
    // Colour and cursor sequences (from a tool that ignores NO_COLOR) and
    // progress lines would show as stray letters and boxes in the panel.
    // Cut what the terminal would show, not its bytes: a cut inside an escape
    // would show its rest as text, and a line of escapes alone would count as
    // the line to start at.
    return text_tail(terminal_plain_text(text::decode_utf8_lossy(read_to_end(err.get()).value_or(""))),
                     STDERR_TAIL_CHARS);
}

bool is_blank(std::string_view line) { return text::trim(line).empty(); }

}  // namespace

std::expected<CliOutcome, std::string> run_cli(SpawnOptions command, std::string input, const CancelFlag& cancel,
                                               CliParserState& state, EventSink& sink, const CliLineParser& parser,
                                               const CliTimings& timings) {
    command.own_process_group = true;
    command.in = command.out = command.err = StdStream::Pipe;
    auto started = spawn_process(command);
    if (!started)
        return std::unexpected(
            tr_fmt("CLI を起動できませんでした: {e}", "Couldn't start the CLI: {e}", {{"e", started.error()}}));

    ChildRecord child;
    child.pid = started->pid;
    std::atomic<bool> killed{false};
    std::string tail;
    std::string stopped_early;
    std::thread feeder, watchdog, tail_reader;

    auto mark_reaped = [&](ExitStatus status) {
        {
            std::lock_guard lock(child.mutex);
            child.reaped = true;
            child.status = status;
        }
        child.reaped_changed.notify_all();
    };
    auto join_all = [&] {
        for (std::thread* t : {&feeder, &watchdog, &tail_reader})
            if (t->joinable()) t->join();
    };

    try {
        feeder = std::thread([in = std::move(started->in), &input]() mutable { feed_stdin(std::move(in), input); });
        watchdog = std::thread([&] { cancel_watchdog(child, cancel, killed, timings.watchdog_period); });
        tail_reader = std::thread([err = std::move(started->err), &tail]() mutable { tail = read_tail(std::move(err)); });
    } catch (const std::system_error& e) {
        // Without its helpers the run can't go on: end the child, close our
        // ends so the started helpers finish, reap, and report a start failure.
        {
            std::lock_guard lock(child.mutex);
            signal_process_group(child.pid, SIGKILL);
        }
        started->in.reset();
        started->out.reset();
        started->err.reset();
        mark_reaped(wait_child(child.pid));
        join_all();
        return std::unexpected(tr_fmt("CLI を起動できませんでした: {e}", "Couldn't start the CLI: {e}", {{"e", e.what()}}));
    }

    // Standard output, line by line, on this thread.
    {
        UniqueFd out = std::move(started->out);
        LineAssembler lines(MAX_LINE_BYTES);
        auto hand_over = [&](std::string line) {
            if (!is_blank(line)) parser(state, sink, line);
            return !sink.over_cap;
        };
        char buf[8192];
        for (;;) {
            auto n = read_some(out.get(), buf, sizeof buf);
            if (!n || *n == 0) break;
            if (!lines.feed(std::string_view(buf, *n), hand_over)) break;
        }
        if (lines.too_long()) stopped_early = line_too_long_text();
        else if (sink.over_cap) stopped_early = answer_too_long_text();
        else if (auto last = lines.finish()) hand_over(std::move(*last));
        if (!stopped_early.empty()) {
            // Past a cap the tool's output is of no more use: end it now
            // rather than wait for it to finish writing.
            std::lock_guard lock(child.mutex);
            if (!child.reaped) signal_process_group(child.pid, SIGKILL);
        }
    }

    // Poll rather than block, so the watchdog can take the lock and kill.
    for (;;) {
        std::optional<ExitStatus> status;
        {
            std::lock_guard lock(child.mutex);
            status = try_wait_child(child.pid);
            if (status) {
                child.reaped = true;
                child.status = *status;
            }
        }
        if (status) break;
        std::this_thread::sleep_for(timings.wait_poll);
    }
    if (timings.after_reap) timings.after_reap();
    child.reaped_changed.notify_all();
    join_all();

    if (killed.load()) return std::unexpected(cancelled_text());
    return CliOutcome{child.status.success(), std::move(tail), std::move(stopped_early)};
}

}  // namespace bw
