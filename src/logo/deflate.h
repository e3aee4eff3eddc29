#pragma once
// A small zlib compressor: greedy LZ77 with hash chains, written as one
// deflate block with the fixed Huffman codes.
#include <cstdint>
#include <span>
#include <vector>

namespace bw {

// The zlib stream (header 78 01, one fixed-code block, Adler-32) of `data`.
std::vector<std::uint8_t> zlib_compress_fixed(std::span<const std::uint8_t> data);

// The Adler-32 checksum (modulus 65521) of `data`.
std::uint32_t compute_adler32(std::span<const std::uint8_t> data);

}  // namespace bw
