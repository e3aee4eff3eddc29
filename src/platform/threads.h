#pragma once
// Detached worker threads with a name the system shows (top, gdb, /proc).
//
//   if (auto started = bw::start_named_thread("bw-export", [job = std::move(job)]() mutable { run(job); });
//       !started)
//       state.error = started.error();   // the thread could not be started
//   unsigned workers = bw::usable_cpu_count();   // 2 under "taskset -c 0,1"
#include <expected>
#include <functional>
#include <string>
#include <string_view>

namespace bw {

// Names the calling thread. Linux keeps at most 15 bytes of a name; longer
// names ("bw-printer-action") are cut for the system only, never refused.
void name_this_thread(std::string_view name);

// The name as the system keeps it: the first 15 bytes.
std::string system_thread_name(std::string_view name);

// How many cores the calling thread may run on: its affinity mask (taskset,
// a container's cpuset), never more than the hardware has; at least 1.
unsigned usable_cpu_count();

// Starts `body` on a detached thread that first names itself. The error is
// the system's text when no thread could be started.
std::expected<void, std::string> start_named_thread(std::string_view name, std::function<void()> body);

}  // namespace bw
