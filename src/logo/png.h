#pragma once
// A small PNG encoder for RGBA8 pictures: one IDAT chunk holding a zlib
// stream of one fixed-Huffman deflate block; row 0 unfiltered, every later
// row with the Up filter. No chunks other than IHDR, IDAT and IEND.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bw {

// The PNG file of `rgba` (width × height pixels, 4 bytes each, rows top to
// bottom, straight alpha). The byte count must equal width × height × 4;
// anything else is a programming error that ends the process.
std::vector<std::uint8_t> encode_png(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                     std::uint32_t height);

// encode_png, then the bytes written to `path` (created or truncated).
// The error is the system's error text.
std::expected<void, std::string> write_png_file(const std::filesystem::path& path,
                                                std::span<const std::uint8_t> rgba,
                                                std::uint32_t width, std::uint32_t height);

// Appends one chunk: length, the four type letters, data, CRC-32 of type and data.
void write_png_chunk(std::vector<std::uint8_t>& out, std::string_view type,
                     std::span<const std::uint8_t> data);

// The bytes the compressor sees: per row a filter-type byte and the row,
// type 0 (None) for row 0 and type 2 (Up) for every later row.
std::vector<std::uint8_t> png_filter_rows(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                          std::uint32_t height);

// The CRC-32 of PNG and zlib (reflected 0xEDB88320, initial and final all ones).
std::uint32_t compute_crc32(std::span<const std::uint8_t> data);

}  // namespace bw
