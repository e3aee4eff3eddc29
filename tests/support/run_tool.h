#pragma once
// Runs a system tool a test reads results with (pdfinfo, xdotool, …) and
// returns its standard output; empty when it could not run.
//
//   std::string info = bw::test::run_tool({"/usr/bin/pdfinfo", pdf.string()});
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "platform/process.h"
#include "platform/programs.h"

namespace bw::test {

// argv[0] is the tool's path; the tool is killed after `limit`.
inline std::string run_tool(std::vector<std::string> argv, std::chrono::seconds limit = std::chrono::seconds(60)) {
    SpawnOptions o;
    o.argv = std::move(argv);
    o.out = StdStream::Pipe;
    auto run = run_captured(o, 1 << 20, limit);
    return run ? run->out : std::string();
}

}  // namespace bw::test
