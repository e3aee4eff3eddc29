/*
 * Starts detached threads that name themselves before running their work, and counts the cores the
 * caller may use.
 */
#include "platform/threads.h"

#include <sched.h>
#include <sys/prctl.h>

#include <algorithm>

#include <system_error>
#include <thread>

namespace bw {

namespace {
constexpr std::size_t SYSTEM_NAME_BYTES = 15;
}

std::string system_thread_name(std::string_view name) {
    return std::string(name.substr(0, std::min(name.size(), SYSTEM_NAME_BYTES)));
}

void name_this_thread(std::string_view name) {
    // PR_SET_NAME copies at most 16 bytes with the terminator: it truncates
    // where pthread_setname_np would fail with ERANGE.
    std::string n = system_thread_name(name);
    ::prctl(PR_SET_NAME, n.c_str(), 0, 0, 0);
}

unsigned usable_cpu_count() {
    // hardware_concurrency may return 0 when the count is unknown; at least 1 keeps the clamp's
    // bounds below in order.
    const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
    cpu_set_t mask;
    CPU_ZERO(&mask);
    if (::sched_getaffinity(0, sizeof mask, &mask) != 0) return hardware;
    return std::clamp(static_cast<unsigned>(CPU_COUNT(&mask)), 1u, hardware);
}

std::expected<void, std::string> start_named_thread(std::string_view name, std::function<void()> body) {
    try {
        // The name is copied because the caller's view may end before the thread runs. The catch
        // covers only the start: an exception leaving the body ends the process.
        std::thread([n = std::string(name), body = std::move(body)]() mutable {
            name_this_thread(n);
            body();
        }).detach();
        return {};
    } catch (const std::system_error& e) {
        return std::unexpected(std::string(e.what()));
    }
}

}  // namespace bw
