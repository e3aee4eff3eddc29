/*
 * Lists the installed printers by running lpstat twice on a worker thread, once for the names and
 * once for the default, and parsing its text. start_printer_listing gives the thread the sending
 * end of a channel and keeps the receiving end in the state; list_printers sends its one reply
 * there, and take_printer_list_reply later moves it into the state. The thread never touches the
 * state itself, so the state carries no lock.
 */
#include "print/printers.h"

#include <algorithm>

#include "i18n/unicode.h"
#include "platform/threads.h"

namespace bw {

namespace {

constexpr std::size_t OUTPUT_LIMIT = 262144;
constexpr std::size_t NAME_LIMIT = 256;

bool has_whitespace(std::string_view s) {
    for (char32_t c : text::to_u32(s))
        if (text::is_whitespace(c)) return true;
    return false;
}

}  // namespace

std::expected<std::string, std::string> run_lpstat(const std::filesystem::path& program, std::string_view arg,
                                                   std::chrono::milliseconds time_limit) {
    SpawnOptions options;
    options.argv = {program.string(), std::string(arg)};
    options.env = environment_with({{"LC_ALL", "C"}, {"LANG", "C"}});
    options.out = StdStream::Pipe;
    options.err = StdStream::Null;
    // Read while it runs: a long list must never fill the pipe and stall it.
    auto run = run_captured(std::move(options), OUTPUT_LIMIT, time_limit);
    if (!run) return std::unexpected(run.error());
    if (run->timed_out) return std::unexpected("lpstat timed out");
    // Undecodable output counts as an empty success, so list_printers goes on with no names or no
    // default instead of reporting an error.
    if (!text::is_valid_utf8(run->out)) return std::string();
    return std::move(run->out);
}

std::optional<std::string> next_printer_name(std::string_view& lines) {
    while (!lines.empty()) {
        auto end = lines.find('\n');
        std::string_view line = text::trim(lines.substr(0, end));
        // Consume the line before judging it, so a rejected line cannot come round again. Without
        // a final newline end is npos, and end + 1 would wrap to 0 and keep the same text forever.
        lines = end == std::string_view::npos ? std::string_view{} : lines.substr(end + 1);
        if (line.empty() || has_whitespace(line) || line.size() >= NAME_LIMIT) continue;
        return std::string(line);
    }
    return std::nullopt;
}

std::optional<std::string> default_printer_name(std::string_view d_output) {
    while (!d_output.empty()) {
        auto end = d_output.find('\n');
        std::string_view line = d_output.substr(0, end);
        d_output = end == std::string_view::npos ? std::string_view{} : d_output.substr(end + 1);
        if (line.find("default destination") == std::string_view::npos) continue;
        auto colon = line.find(':');
        // "no system default destination" also matches the search above but has no colon, so it
        // means no default. "system default destination: office" gives "office".
        if (colon == std::string_view::npos) return std::nullopt;
        std::string_view name = text::trim(line.substr(colon + 1));
        if (name.empty() || has_whitespace(name)) return std::nullopt;
        return std::string(name);
    }
    return std::nullopt;
}

void sort_printers(std::vector<Printer>& printers) {
    std::vector<std::pair<std::string, Printer>> keyed;
    keyed.reserve(printers.size());
    // std::move is only a cast here: the printer is moved when the pair is built, after to_lower
    // has read its name.
    for (auto& p : printers) keyed.emplace_back(text::to_lower(p.name), std::move(p));
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        if (a.second.is_default != b.second.is_default) return a.second.is_default;
        return a.first < b.first;
    });
    printers.clear();
    for (auto& [key, p] : keyed)
        if (printers.empty() || printers.back().name != p.name) printers.push_back(std::move(p));
}

std::vector<Printer> printers_from_lpstat(std::string_view e_output, std::string_view d_output) {
    auto def = default_printer_name(d_output);
    std::vector<Printer> printers;
    while (auto name = next_printer_name(e_output)) printers.push_back({*name, def && *def == *name});
    if (printers.size() >= 2) sort_printers(printers);
    return printers;
}

void list_printers(Sender<PrinterListReply> reply, std::function<void()> repaint, const LpstatSetup& setup) {
    PrinterListReply result = [&]() -> PrinterListReply {
        auto lpstat = find_program("lpstat", setup.folders);
        if (!lpstat) return std::unexpected("lpstat (CUPS) not found");
        auto names = run_lpstat(*lpstat, "-e", setup.time_limit);
        if (!names) return std::unexpected(names.error());
        // A failure of this second run costs only the default mark; the names are still listed.
        auto def = run_lpstat(*lpstat, "-d", setup.time_limit);
        return printers_from_lpstat(*names, def ? std::string_view(*def) : std::string_view{});
    }();
    reply.send(std::move(result));
    // The repaint comes after the send, so the frame it causes can find the reply waiting.
    if (repaint) repaint();
}

void start_printer_listing(PrinterListState& state, std::function<void()> repaint, const LpstatSetup& setup) {
    if (state.loading) return;
    auto [tx, rx] = make_channel<PrinterListReply>();
    state.loading = true;
    state.receiver = std::move(rx);
    // setup is captured by copy because the caller's object, often a default argument, may be gone
    // when the thread reads it.
    auto started = start_named_thread("bw-printers", [tx = std::move(tx), repaint = std::move(repaint), setup]() mutable {
        list_printers(std::move(tx), std::move(repaint), setup);
    });
    // No thread means no reply will come, so loading is undone here; otherwise every later start
    // would return early.
    if (!started) {
        state.loading = false;
        state.receiver.reset();
        state.result = std::unexpected(started.error());
    }
}

void take_printer_list_reply(PrinterListState& state) {
    if (auto reply = take_job_reply(state.receiver)) state.result = std::move(*reply);
    if (!state.receiver) state.loading = false;
}

}  // namespace bw
