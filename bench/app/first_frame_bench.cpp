// The whole program started as a user starts it, under X (Xvfb and Mesa's
// software renderer in `make bench`): time from exec to the first drawn
// frame, resident memory after that frame and once settled, and the CPU time
// the process spends until it goes quiet. Measured for an empty workspace,
// one 1 MB note open, a note in every script group open, and the generated
// 20,000-note workspace; each figure is printed beside its goal and the
// baselines measured in the same run (a bare GLFW + OpenGL 3 window, the
// floor of any GL program; opening and reading the 20,000 files; and for
// comparison the plain text editor, mousepad, when it is installed).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/time_recorder.h"
#include "workspace_generator.h"

// Runs each scenario as a real child process and turns what it sees into one row of medians.
// measure() repeats a run, run_reporting() or run_peer() times the child up to its first content,
// wait_settled() then samples /proc until the child is quiet, and stop() ends and reaps it. A
// figure that could not be taken stays at -1, which median() drops, ms() and mb() print as a dash
// and verdict() calls not measured. main() measures the bare window first, because the goals of
// the empty workspace are built from it, and creates the global workspace before running the
// registered benchmark that reads it.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// An odd count, so that when each run succeeds the median is the middle run and not a pick between
// two.
constexpr int RUNS = 5;
// A process has settled once it spends less than this share of one core
// over a whole window (a blinking caret costs a little, now and then).
constexpr double QUIET_SHARE = 0.02;
// The settled state can be noticed no sooner than this long after sampling began, since a sample
// of that age is needed to compare with.
constexpr double QUIET_WINDOW_S = 1.0;
// Also the longest wait for a first content, in both run_reporting() and run_peer().
constexpr double SETTLE_LIMIT_S = 60.0;

// One run's figures, or their medians. The -1 defaults mean not measured, so a run that fails half
// way keeps what it had. median() fills this struct by position, so the order of the fields
// matters there. Megabytes here are decimal, 1e6 bytes.
struct Figures {
    double first_s = -1;       // exec to first content
    double rss_first_mb = -1;  // after the first frame (or window)
    double rss_settled_mb = -1;
    double cpu_settle_s = -1;  // user + system time until quiet
};

// Uses the steady clock, so a change of the system's time during a run cannot bend a figure.
double seconds_since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// User + system CPU seconds of a process so far; negative once it is gone.
double cpu_seconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The second field is the program's name in parentheses and may itself hold spaces or
    // parentheses, so the split starts after the last one. Two characters on is field 3, the
    // state.
    const auto paren = text.rfind(')');
    if (paren == std::string::npos) return -1;
    std::istringstream fields(text.substr(paren + 2));
    std::string skip;
    // Skips fields 3 to 13, eleven of them, which leaves the stream at utime (14) and stime (15).
    for (int i = 3; i < 14; ++i) fields >> skip;  // state .. cmajflt
    unsigned long long utime = 0, stime = 0;
    fields >> utime >> stime;
    // Both are counted in clock ticks: with 100 ticks a second, 200 + 50 ticks give 2.5 s.
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// The kernel gives VmRSS in units of 1024 bytes: 100000 kB becomes 102.4 MB. Returns -1 when the
// process has no such line, or no status file at all.
double rss_mb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) * 1024 / 1e6;
    return -1;
}

// Starts a program, looked up on PATH, with its standard output on stdout_fd, or on /dev/null when
// that is negative; its error output is dropped either way. Returns -1 on failure. The caller owns
// the child and must reap it, with stop() or waitpid().
pid_t spawn(const std::vector<std::string>& argv, int stdout_fd) {
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // dup2 leaves the new descriptor 1 without close-on-exec, so it survives into the program
    // while the original, opened with O_CLOEXEC, closes at exec.
    if (stdout_fd >= 0) posix_spawn_file_actions_adddup2(&fa, stdout_fd, 1);
    const int devnull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (devnull >= 0) {
        if (stdout_fd < 0) posix_spawn_file_actions_adddup2(&fa, devnull, 1);
        posix_spawn_file_actions_adddup2(&fa, devnull, 2);
    }
    std::vector<char*> args;
    // These pointers borrow from argv's strings, which outlive the call; the list must end with a
    // null pointer.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (devnull >= 0) ::close(devnull);
    return rc == 0 ? pid : -1;
}

// Ends the process the way a desktop session would (SIGTERM), then for sure.
void stop(pid_t pid) {
    kill(pid, SIGTERM);
    const auto t0 = Clock::now();
    int status = 0;
    // Zero means the child still runs. Until it is reaped here its pid cannot be given to another
    // process, so the signals reach the right one even if it had already exited.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (seconds_since(t0) > 10) {
            kill(pid, SIGKILL);
            // A blocking wait is fine now, as SIGKILL cannot be caught or ignored.
            waitpid(pid, &status, 0);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // polling a child, not synchronising
    }
}

// Samples the process until it has spent less than QUIET_SHARE of a core
// over QUIET_WINDOW_S; the CPU time at the start of that window is its cost.
void wait_settled(pid_t pid, Figures& f) {
    struct Sample {
        Clock::time_point at;
        double cpu;
    };
    // CPU times are totals since the process started, so the cost reported includes the work done
    // before the first content.
    std::vector<Sample> samples;
    const auto t0 = Clock::now();
    while (seconds_since(t0) < SETTLE_LIMIT_S) {
        const double cpu = cpu_seconds(pid);
        if (cpu < 0) return;
        samples.push_back({Clock::now(), cpu});
        // The latest sample at least a window old: quiet since then?
        for (auto s = samples.rbegin(); s != samples.rend(); ++s) {
            const double span = std::chrono::duration<double>(samples.back().at - s->at).count();
            // Walks back from the newest sample to the first one old enough. Samples come about
            // every 50 ms, so the span is usually just over a second.
            if (span < QUIET_WINDOW_S) continue;
            // Say 0.80 s of CPU at the window's start and 0.81 s after 1.02 s: 0.01 is below 0.02
            // x 1.02 = 0.0204, so the process is quiet and its cost is 0.80 s, without the idle
            // window's own 0.01 s.
            if (cpu - s->cpu <= QUIET_SHARE * span) {
                f.cpu_settle_s = s->cpu;
                f.rss_settled_mb = rss_mb(pid);
                return;
            }
            // Only the nearest such sample counts; an older one would bring the busy start back
            // into the span. If the limit passes without a quiet window, both settled figures stay
            // at -1.
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// A program that reports its first drawing on standard output ("rss_kib=…"
// once the frame is drawn): BrindleWick's probe or the bare window.
Figures run_reporting(const std::vector<std::string>& argv) {
    Figures f;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return f;
    // The clock starts before the spawn, so process creation and loading are part of the figure.
    const auto t0 = Clock::now();
    // The parent's copy of the write end is closed right after this. Were it kept open, a child
    // that died without reporting would never give an end of file.
    const pid_t pid = spawn(argv, fds[1]);
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        return f;
    }
    std::string line;
    pollfd p{fds[0], POLLIN, 0};
    // The one-second timeout lets the loop look at the overall limit again even when the child
    // stays silent.
    while (seconds_since(t0) < SETTLE_LIMIT_S && poll(&p, 1, 1000) >= 0) {
        char c;
        if (p.revents == 0) continue;
        // Reads a byte at a time and stops at the newline, or at end of file if the child quits
        // first. What was gathered by then is still searched below.
        if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
        line += c;
    }
    if (auto at = line.find("rss_kib="); at != std::string::npos) {
        f.first_s = seconds_since(t0);
        // The 8 is the length of "rss_kib=". strtol stops at the first non-digit, so the probe's
        // "notes=" after it does no harm: 51200 KiB gives 52.4 MB.
        f.rss_first_mb = double(std::strtol(line.c_str() + at + 8, nullptr, 10)) * 1024 / 1e6;
        // The read end stays open until sampling is over, so a later write by the child does not
        // meet a closed pipe.
        wait_settled(pid, f);
    }
    ::close(fds[0]);
    stop(pid);
    return f;
}

// BrindleWick's own start-up path; the first content is its first frame.
Figures run_brindlewick(const fs::path& workspace, const std::optional<fs::path>& note) {
    // The order matters: the probe takes its first plain argument as the workspace and the next as
    // the note to open.
    std::vector<std::string> argv = {BW_PROBE_EXE, workspace.string()};
    if (note) argv.push_back(note->string());
    return run_reporting(argv);
}

// Another program; its first content is its first window mapped on screen.
Figures run_peer(const std::vector<std::string>& argv) {
    Figures f;
    const auto t0 = Clock::now();
    const pid_t pid = spawn(argv, -1);
    if (pid < 0) return f;
    // Asks xdotool again and again for a visible window of this process. The first content
    // therefore includes up to one 10 ms pause and the time xdotool takes to run, so it is coarser
    // than the reported figure of run_reporting().
    while (seconds_since(t0) < SETTLE_LIMIT_S) {
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0) break;
        const pid_t xdo = spawn({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid)}, out[1]);
        ::close(out[1]);
        std::string found;
        char buf[256];
        ssize_t n;
        while ((n = ::read(out[0], buf, sizeof buf)) > 0) found.append(buf, std::size_t(n));
        ::close(out[0]);
        // Waits only after the pipe has been read to its end, so xdotool cannot hang on a full
        // pipe. If it failed to start, the read ends at once and the next round tries again.
        if (xdo > 0) waitpid(xdo, nullptr, 0);
        if (!found.empty()) {
            f.first_s = seconds_since(t0);
            f.rss_first_mb = rss_mb(pid);
            wait_settled(pid, f);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    stop(pid);
    return f;
}

// Takes the median of each field on its own, so the four figures of a row may come from different
// runs.
Figures median(std::vector<Figures> runs) {
    auto med = [&](double Figures::*m) {
        std::vector<double> v;
        for (const Figures& r : runs)
            if (r.*m >= 0) v.push_back(r.*m);
        if (v.empty()) return -1.0;
        std::sort(v.begin(), v.end());
        // Five good runs give index 2, the middle one. If one failed, four are left and index 2 is
        // the upper of the middle two.
        return v[v.size() / 2];
    };
    return {med(&Figures::first_s), med(&Figures::rss_first_mb), med(&Figures::rss_settled_mb),
            med(&Figures::cpu_settle_s)};
}

// Calls once() RUNS times, one after another, and returns the medians. When clear_after is given,
// the contents of that directory are deleted after each run but the directory stays; errors while
// doing so are ignored.
template <typename Fn>
Figures measure(Fn&& once, const fs::path& clear_after = {}) {
    std::vector<Figures> runs;
    for (int i = 0; i < RUNS; ++i) {
        runs.push_back(once());
        if (!clear_after.empty()) {  // the getting-started note would make it non-empty
            std::error_code ec;
            for (const auto& e : fs::directory_iterator(clear_after, ec)) fs::remove_all(e.path(), ec);
        }
    }
    return median(std::move(runs));
}

// Looks for an executable of that name in each directory of PATH, skipping empty entries.
bool on_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && ::access((fs::path(dir) / program).c_str(), X_OK) == 0) return true;
    return false;
}

// The stream is a temporary, so the file is flushed and closed before this returns and a program
// started next reads it whole.
void write_file(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// About 1 MB of ordinary Markdown: headings, paragraphs, lists.
std::string one_megabyte_note() {
    std::string text = "# A long note\n\n";
    // The size is checked only between sections, so the text runs past 1,000,000 bytes by less
    // than one section.
    for (int section = 1; text.size() < 1'000'000; ++section) {
        text += "## Section " + std::to_string(section) + "\n\n";
        for (int p = 0; p < 6; ++p)
            text += "Plain prose of a working note, with *some emphasis*, a `code span` and a [link](other.md) "
                    "that goes on long enough to wrap across the editor's width several times over.\n\n";
        text += "- first point\n- second point\n- third point\n\n";
    }
    return text;
}

// One paragraph in each script group the program draws.
std::string every_script_note() {
    static constexpr const char* LINES[] = {
        "The quick brown fox jumps over the lazy dog; Æsir, ÿ, œuvre.",
        "Съешь же ещё этих мягких французских булок, да выпей чаю.",
        "Ξεσκεπάζω την ψυχοφθόρα βδελυγμία.",
        "نص حكيم له سر قاطع وذو شأن عظيم مكتوب على ثوب أخضر.",
        "דג סקרן שט בים מאוכזב ולפתע מצא חברה.",
        "ऋषियों को सताने वाले दुष्ट राक्षसों का सर्वनाश करने वाले श्रीराम।",
        "আমি বাংলায় গান গাই, আমার প্রাণের কথা।",
        "யாமறிந்த மொழிகளிலே தமிழ்மொழி போல் இனிதாவது எங்கும் காணோம்.",
        "దేశ భాషలందు తెలుగు లెస్స, అని కవులు అన్నారు.",
        "เป็นมนุษย์สุดประเสริฐเลิศคุณค่า กว่าบรรดาฝูงสัตว์เดรัจฉาน",
        "မြန်မာဘာသာစကားသည် မြန်မာနိုင်ငံ၏ ရုံးသုံးဘာသာစကား ဖြစ်သည်။",
        "ሰላም ለዓለም፤ ይህ የአማርኛ ጽሑፍ ነው።",
        "いろはにほへと ちりぬるを、日本語の文章です。",
        "我能吞下玻璃而不伤身体，这是简体中文。",
        "我能吞下玻璃而不傷身體，這是繁體中文。",
        "다람쥐 헌 쳇바퀴에 타고파, 한국어 문장입니다.",
    };
    // The blank line after each entry makes it a paragraph of its own.
    std::string text = "# Every script\n\n";
    for (const char* line : LINES) text += std::string(line) + "\n\n";
    return text;
}

// Rounds to the nearest millisecond by adding a half before the cut: 0.0126 s becomes 13 ms.
std::string ms(double s) { return s < 0 ? "-" : std::to_string(int(s * 1000 + 0.5)) + " ms"; }
std::string mb(double m) {
    if (m < 0) return "-";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f MB", m);
    return buf;
}

void print_row(const char* name, const Figures& f) {
    std::printf("  %-34s first content %8s   rss first frame %9s   settled %9s   cpu to settle %8s\n", name,
                ms(f.first_s).c_str(), mb(f.rss_first_mb).c_str(), mb(f.rss_settled_mb).c_str(),
                ms(f.cpu_settle_s).c_str());
}

// "met" / "missed by …" for a figure against its goal (smaller is better).
enum class Unit { Seconds, Megabytes, Ratio };
std::string verdict(double value, double goal, Unit unit) {
    if (value < 0 || goal < 0) return "not measured";
    if (value <= goal) return "met";
    char ratio[32];
    std::snprintf(ratio, sizeof ratio, "%.2fx", value - goal);
    return std::string("MISSED by ") +
           (unit == Unit::Seconds ? ms(value - goal) : unit == Unit::Megabytes ? mb(value - goal) : ratio);
}

// Global because a registered benchmark function receives only its State. Empty until main()
// generates the notes, so the benchmark must not run before that.
std::unique_ptr<bw::bench::TempWorkspace> g_workspace;

// One iteration opens and reads each file of the workspace in turn on one thread, the least that
// loading them all one by one could cost. A file that does not open is skipped.
void BM_OpenAndReadBaseline(benchmark::State& state) {
    for (auto _ : state) {
        for (const auto& file : g_workspace->workspace().files) {
            int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) continue;
            std::string data;
            char buf[65536];
            for (;;) {
                ssize_t n = ::read(fd, buf, sizeof buf);
                if (n <= 0) break;
                data.append(buf, static_cast<std::size_t>(n));
            }
            ::close(fd);
            benchmark::DoNotOptimize(data);
        }
    }
}
// Registered while the globals are set up, but run only from main(). It is timed by the wall
// clock, because the first content it is compared with is wall time too.
BENCHMARK(BM_OpenAndReadBaseline)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // Takes the benchmark library's own flags out of argv.
    benchmark::Initialize(&argc, argv);
    // Without a display no window can open. This ends with success, so a plain run on a machine
    // without one does not count as a failure.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        std::printf("bench_app_first_frame: no display; run it under xvfb-run (make bench does)\n");
        return 0;
    }
    char tmpl[] = "/tmp/bw-first-frame-XXXXXX";
    // mkdtemp replaces the X's in tmpl itself, so the array has to be writable and is the
    // directory's path afterwards.
    if (!mkdtemp(tmpl)) return 1;
    const fs::path scratch = tmpl;
    for (const char* dir : {"empty", "big", "scripts", "config"}) fs::create_directories(scratch / dir);
    // Set before any child starts, since spawn() hands on this process's environment. The
    // directory is shared by all runs and not emptied between them.
    setenv("XDG_CONFIG_HOME", (scratch / "config").c_str(), 1);  // never the user's settings
    const fs::path big_note = scratch / "big" / "long-note.md";
    const fs::path script_note = scratch / "scripts" / "every-script.md";
    write_file(big_note, one_megabyte_note());
    write_file(script_note, every_script_note());

    std::printf("start-up of the whole process, median of %d runs each\n", RUNS);
    const Figures bare = measure([] { return run_reporting({BW_BARE_WINDOW_EXE}); });
    print_row("bare GLFW + OpenGL 3 window", bare);
    // The empty workspace is emptied after each run, or the second run would start with the first
    // one's note in it.
    const Figures empty = measure([&] { return run_brindlewick(scratch / "empty", std::nullopt); }, scratch / "empty");
    print_row("BrindleWick, empty workspace", empty);
    const Figures big = measure([&] { return run_brindlewick(scratch / "big", big_note); });
    print_row("BrindleWick, one 1 MB note open", big);
    const Figures scripts = measure([&] { return run_brindlewick(scratch / "scripts", script_note); });
    print_row("BrindleWick, a note in every script", scripts);

    std::optional<Figures> plain_small, plain_big;
    // Both are needed: run_peer() finds mousepad's window through xdotool.
    if (on_path("mousepad") && on_path("xdotool")) {
        const fs::path small_note = scratch / "small.txt";
        write_file(small_note, "A small note.\n");
        plain_small = measure([&] { return run_peer({"mousepad", small_note.string()}); });
        print_row("mousepad, a small file", *plain_small);
        plain_big = measure([&] { return run_peer({"mousepad", big_note.string()}); });
        print_row("mousepad, the same 1 MB file", *plain_big);
    } else {
        std::printf("  mousepad (or xdotool) is not installed: no plain-editor baseline in this run\n");
    }

    std::printf("generating a workspace of 20,000 notes...\n");
    g_workspace = std::make_unique<bw::bench::TempWorkspace>();
    const double ws_mb = double(g_workspace->workspace().total_bytes) / 1e6;
    std::printf("%zu files, %.1f MB\n", g_workspace->workspace().files.size(), ws_mb);
    bw::bench::TimeRecorder reporter;
    // Runs before the 20,000-note start-ups, so the files have been read once by then, unless a
    // filter on the command line left the baseline out.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto base = reporter.seconds("BM_OpenAndReadBaseline");
    const Figures full = measure([&] { return run_brindlewick(g_workspace->root(), std::nullopt); });
    print_row("BrindleWick, 20,000 notes", full);

    std::printf("\ngoals\n");
    // A missing baseline gives a goal of -1, which verdict() reports as not measured. With a bare
    // window of 60 MB the goal is 84 MB.
    const double empty_rss_goal = bare.rss_first_mb < 0 ? -1 : bare.rss_first_mb + 24;
    std::printf("  empty workspace, rss after the first frame: %s (goal: at most the bare window's %s + 24 = %s) %s\n",
                mb(empty.rss_first_mb).c_str(), mb(bare.rss_first_mb).c_str(), mb(empty_rss_goal).c_str(),
                verdict(empty.rss_first_mb, empty_rss_goal, Unit::Megabytes).c_str());
    const double empty_first_goal = bare.first_s < 0 ? -1 : bare.first_s + 0.100;
    std::printf("  empty workspace, first content: %s (goal: at most the bare window's %s + 100 ms = %s) %s\n",
                ms(empty.first_s).c_str(), ms(bare.first_s).c_str(), ms(empty_first_goal).c_str(),
                verdict(empty.first_s, empty_first_goal, Unit::Seconds).c_str());
    std::printf("  empty workspace, cpu to settle: %s (the bare window's %s)\n", ms(empty.cpu_settle_s).c_str(),
                ms(bare.cpu_settle_s).c_str());
    // Both mousepad figures are set in the same branch above, so testing one is enough to use the
    // other.
    if (plain_small) {
        std::printf("  for comparison, mousepad with a small file: first content %s, rss %s, cpu to settle %s\n",
                    ms(plain_small->first_s).c_str(), mb(plain_small->rss_first_mb).c_str(),
                    ms(plain_small->cpu_settle_s).c_str());
        const double mem_goal = 2 * plain_big->rss_first_mb + 60;
        std::printf("  1 MB note, first content: %s (goal: at most mousepad's %s) %s\n", ms(big.first_s).c_str(),
                    ms(plain_big->first_s).c_str(), verdict(big.first_s, plain_big->first_s, Unit::Seconds).c_str());
        std::printf("  1 MB note, rss after the first frame: %s (goal: at most 2 x mousepad's %s + 60 = %s) %s\n",
                    mb(big.rss_first_mb).c_str(), mb(plain_big->rss_first_mb).c_str(), mb(mem_goal).c_str(),
                    verdict(big.rss_first_mb, mem_goal, Unit::Megabytes).c_str());
    } else {
        std::printf("  mousepad is not installed: no plain-editor figures beside these, and the 1 MB note's first "
                    "content %s and rss %s have no mousepad to compare with\n",
                    ms(big.first_s).c_str(), mb(big.rss_first_mb).c_str());
    }
    // A growth within the runs' spread can come out below zero: shown as none.
    const bool both_settled = scripts.rss_settled_mb >= 0 && empty.rss_settled_mb >= 0;
    // Kept at zero or above because a negative figure means not measured to mb() and verdict().
    const double growth = both_settled ? std::max(0.0, scripts.rss_settled_mb - empty.rss_settled_mb) : -1;
    std::printf("  every script, settled rss grows by %s over the empty workspace's %s (goal: at most 20 MB) %s\n",
                mb(growth).c_str(), mb(empty.rss_settled_mb).c_str(), verdict(growth, 20, Unit::Megabytes).c_str());
    // The baseline is absent when its benchmark did not run, for instance because of a filter, and
    // then there is nothing to divide by.
    if (base && full.first_s >= 0 && empty.first_s >= 0) {
        const double added = full.first_s - empty.first_s;
        // The empty workspace's start is taken off first, so only the cost of the notes is
        // compared: 0.56 s less 0.20 s is 0.36 s, and over a baseline of 0.20 s that is 1.80x.
        std::printf("  20,000 notes add %s to the first frame = %.2fx the open-and-read baseline of %s (goal: at most "
                    "1.5x) %s\n",
                    ms(added).c_str(), added / *base, ms(*base).c_str(), verdict(added / *base, 1.5, Unit::Ratio).c_str());
    }
    // Grows with the notes' total bytes in decimal megabytes: a workspace of 80 MB may take 2.2 x
    // 80 + 120 = 296 MB.
    const double rss_goal = 2.2 * ws_mb + 120;
    std::printf("  20,000 notes, rss after the first frame: %s for a %.1f MB workspace (goal: at most 2.2 x %.1f + "
                "120 = %s) %s\n",
                mb(full.rss_first_mb).c_str(), ws_mb, ws_mb, mb(rss_goal).c_str(),
                verdict(full.rss_first_mb, rss_goal, Unit::Megabytes).c_str());

    g_workspace.reset();
    std::error_code ec;
    // Each child has been stopped and reaped by now, so none still uses these files. The error
    // code keeps a failed removal from throwing after the figures are printed.
    fs::remove_all(scratch, ec);
    benchmark::Shutdown();
    return 0;
}
