#pragma once
// Independent readers for checking what the encoders write.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace bw::test {

using Bytes = std::vector<std::uint8_t>;

struct DecodedPng {
    std::uint32_t width = 0, height = 0;
    Bytes rgba;
};

// Decodes a PNG with libpng into RGBA8; nullopt when libpng rejects it.
std::optional<DecodedPng> decode_png(std::span<const std::uint8_t> png);

struct PngChunk {
    std::string type;
    Bytes data;
    bool crc_ok = false;  // checked with zlib's crc32
};

// Splits a PNG file into chunks; nullopt when the signature or framing is wrong.
std::optional<std::vector<PngChunk>> read_png_chunks(std::span<const std::uint8_t> png);

// zlib's inflate of a whole zlib stream (32 KiB window); nullopt on any error.
std::optional<Bytes> zlib_inflate(std::span<const std::uint8_t> stream);

// What a zlib stream of fixed-Huffman deflate blocks holds, read token by token.
struct DeflateSummary {
    bool ok = false;           // the stream parsed to its end-of-block code
    int blocks = 0;
    bool all_fixed = true;     // every block had BTYPE 01
    std::size_t literals = 0, matches = 0;
    std::size_t longest_match = 0, farthest_distance = 0;
    std::size_t trailing_bytes = 0;  // bytes after the final block (should be the Adler-32)
};
DeflateSummary summarize_fixed_deflate(std::span<const std::uint8_t> zlib_stream);

Bytes read_file(const std::filesystem::path& path);

std::uint32_t be32(std::span<const std::uint8_t> b, std::size_t at);
std::uint32_t le32(std::span<const std::uint8_t> b, std::size_t at);
std::uint16_t le16(std::span<const std::uint8_t> b, std::size_t at);

}  // namespace bw::test
