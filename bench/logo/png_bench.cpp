// encode_png of the 1024-pixel logo beside zlib's compress2 at level 1 over
// the same filtered rows, with the time and size ratios printed at the end.
#include <benchmark/benchmark.h>

#include "support/time_recorder.h"
#include <zlib.h>

#include <cstdio>
#include <map>
#include <string>

#include "logo/deflate.h"
#include "logo/logo.h"
#include "logo/png.h"

namespace {

constexpr std::uint32_t SIZE = 1024;

// Rendered on the first call and then shared, so each benchmark reads the same pixels. The
// reference stays valid until the program ends.
const std::vector<std::uint8_t>& logo_pixels() {
    static const std::vector<std::uint8_t> px = bw::render_logo(SIZE);
    return px;
}

// Kept like the pixels, so that both compressors get identical input and filtering stays out of
// their times.
const std::vector<std::uint8_t>& filtered_rows() {
    static const std::vector<std::uint8_t> f = bw::png_filter_rows(logo_pixels(), SIZE, SIZE);
    return f;
}

// `length` goes in as the capacity and comes back as the compressed size. compressBound gives the
// worst case, so the buffer is large enough for any data, and the resize cuts off the unused tail.
std::vector<std::uint8_t> zlib_level1(const std::vector<std::uint8_t>& data) {
    uLongf length = compressBound(static_cast<uLong>(data.size()));
    std::vector<std::uint8_t> out(length);
    compress2(out.data(), &length, data.data(), static_cast<uLong>(data.size()), 1);
    out.resize(length);
    return out;
}

// Times the whole way from raw pixels to a finished PNG, whereas the two benchmarks below start
// from rows already filtered. The pixels are fetched before the loop and so are not timed.
void BM_EncodePngLogo1024(benchmark::State& state) {
    const auto& px = logo_pixels();
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto png = bw::encode_png(px, SIZE, SIZE);
        bytes = png.size();
        // Keeps the compiler from dropping a result that is otherwise barely used.
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EncodePngLogo1024)->Unit(benchmark::kMillisecond);

void BM_OwnDeflateLogo1024(benchmark::State& state) {
    const auto& f = filtered_rows();
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto z = bw::zlib_compress_fixed(f);
        bytes = z.size();
        benchmark::DoNotOptimize(z.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_OwnDeflateLogo1024)->Unit(benchmark::kMillisecond);

void BM_ZlibCompress2Level1Logo1024(benchmark::State& state) {
    const auto& f = filtered_rows();
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto z = zlib_level1(f);
        bytes = z.size();
        benchmark::DoNotOptimize(z.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ZlibCompress2Level1Logo1024)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Both caches are filled before any benchmark starts; filtered_rows builds on logo_pixels.
    logo_pixels();
    filtered_rows();
    bw::bench::TimeRecorder reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // The names must match the benchmark functions. A benchmark left out by a filter has no time,
    // and the 0 put in its place suppresses its ratio below.
    const double ours = reporter.seconds("BM_EncodePngLogo1024").value_or(0);
    const double own_deflate = reporter.seconds("BM_OwnDeflateLogo1024").value_or(0);
    const double zlib = reporter.seconds("BM_ZlibCompress2Level1Logo1024").value_or(0);
    // Compressed once more outside the benchmarks, so the sizes are printed even when a filter
    // skipped them. This is the bare zlib stream, without the rest of the PNG.
    const std::size_t png_stream = bw::zlib_compress_fixed(filtered_rows()).size();
    const std::size_t zlib_stream = zlib_level1(filtered_rows()).size();
    std::printf("filtered bytes: %zu\n", filtered_rows().size());
    std::printf("zlib stream: encode_png %zu bytes, compress2 level 1 %zu bytes, size ratio %.3f\n",
                png_stream, zlib_stream, static_cast<double>(png_stream) / static_cast<double>(zlib_stream));
    if (zlib > 0) {
        // Above 1 means slower than zlib: 30 ms against 20 ms prints 1.50.
        if (ours > 0) std::printf("time ratio encode_png / compress2 level 1: %.2f\n", ours / zlib);
        if (own_deflate > 0) std::printf("time ratio own deflate / compress2 level 1: %.2f\n", own_deflate / zlib);
    }
    return 0;
}
