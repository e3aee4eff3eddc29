#pragma once
// Prints the benchmarks as usual and keeps each one's best wall-clock time per
// iteration over its repetitions (the least disturbed by other work on the
// machine), so a benchmark program can print its ratios after the run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bw::bench {

class TimeRecorder : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations <= 0) continue;
            double s = run.real_accumulated_time / static_cast<double>(run.iterations);
            // Keyed by the registered name, without settings such as "/min_time:2.000".
            auto [it, fresh] = best_.try_emplace(run.run_name.function_name, s);
            if (!fresh) it->second = std::min(it->second, s);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Seconds per iteration, when the benchmark ran and took any time.
    std::optional<double> seconds(const std::string& name) const {
        auto it = best_.find(name);
        if (it == best_.end() || it->second <= 0) return std::nullopt;
        return it->second;
    }

private:
    std::map<std::string, double> best_;
};

}  // namespace bw::bench
