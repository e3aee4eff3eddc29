/*
 * Encodes RGBA8 pixels as a PNG in memory: the signature, then the IHDR, IDAT and IEND chunks,
 * each framed by write_png_chunk. On their way into IDAT the pixels pass through png_filter_rows
 * and then zlib_compress_fixed. write_png_file adds only the writing to disk. A buffer that does
 * not fit the given size ends the program, while file errors are returned.
 */
#include "logo/png.h"

#include <array>
#include <cstdio>
#include <cstdlib>

#include "logo/deflate.h"
#include "logo/file_write.h"

namespace bw {

namespace {

constexpr std::array<std::uint8_t, 8> SIGNATURE = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

const std::array<std::uint32_t, 256>& crc_table() {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            // Each entry is the remainder left by one byte after eight single-bit steps, so
            // crc_update can take whole bytes.
            for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

std::uint32_t crc_update(std::uint32_t crc, std::span<const std::uint8_t> data) {
    const auto& t = crc_table();
    for (std::uint8_t b : data) crc = t[(crc ^ b) & 0xFFu] ^ (crc >> 8);
    return crc;
}

void put_u32_be(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// Later code computes row pointers from width and height alone, so a mismatch has to stop here
// before anything reads outside the buffer.
void check_pixel_count(std::size_t bytes, std::uint32_t width, std::uint32_t height) {
    // width × height fits in 64 bits; the × 4 is checked by division.
    std::uint64_t pixels = static_cast<std::uint64_t>(width) * height;
    if (bytes % 4 != 0 || bytes / 4 != pixels) {
        std::fprintf(stderr, "%s\n", "ピクセル数が幅×高さと合っていない");
        std::abort();
    }
}

}  // namespace

std::uint32_t compute_crc32(std::span<const std::uint8_t> data) {
    // CRC-32 starts from all ones and inverts the result; empty data gives 0.
    return crc_update(0xFFFFFFFFu, data) ^ 0xFFFFFFFFu;
}

void write_png_chunk(std::vector<std::uint8_t>& out, std::string_view type,
                     std::span<const std::uint8_t> data) {
    put_u32_be(out, static_cast<std::uint32_t>(data.size()));
    // An index rather than a pointer, since the inserts may move the buffer. The checksum covers
    // type and data but not the length field.
    std::size_t type_at = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    std::span<const std::uint8_t> covered(out.data() + type_at, out.size() - type_at);
    put_u32_be(out, compute_crc32(covered));
}

std::vector<std::uint8_t> png_filter_rows(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                          std::uint32_t height) {
    check_pixel_count(rgba.size(), width, height);
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(height) * (stride + 1));
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint8_t* row = rgba.data() + y * stride;
        if (y == 0) {
            out.push_back(0);
            out.insert(out.end(), row, row + stride);
        } else {
            // Filter 2 stores each byte's difference from the one above, modulo 256: 10 below 250
            // gives 16. Areas that repeat vertically become runs of zeros, which compress well.
            // The first row has nothing above it and is stored as is.
            out.push_back(2);
            const std::uint8_t* above = row - stride;
            for (std::size_t x = 0; x < stride; ++x)
                out.push_back(static_cast<std::uint8_t>(row[x] - above[x]));
        }
    }
    return out;
}

std::vector<std::uint8_t> encode_png(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                     std::uint32_t height) {
    check_pixel_count(rgba.size(), width, height);
    std::vector<std::uint8_t> out;
    out.reserve(rgba.size() / 3 + 1024);
    out.insert(out.end(), SIGNATURE.begin(), SIGNATURE.end());

    std::vector<std::uint8_t> ihdr;
    put_u32_be(ihdr, width);
    put_u32_be(ihdr, height);
    for (std::uint8_t b : {8, 6, 0, 0, 0}) ihdr.push_back(b);  // depth 8, RGBA, deflate, filter 0, no interlace
    write_png_chunk(out, "IHDR", ihdr);

    // The filtered copy is slightly larger than the picture itself; the inner scope frees it
    // before the compressed data is copied into `out`.
    std::vector<std::uint8_t> compressed;
    {
        std::vector<std::uint8_t> filtered = png_filter_rows(rgba, width, height);
        compressed = zlib_compress_fixed(filtered);
    }
    write_png_chunk(out, "IDAT", compressed);
    // IEND has no data, so it is just 12 bytes of length, type and checksum.
    write_png_chunk(out, "IEND", {});
    return out;
}

std::expected<void, std::string> write_png_file(const std::filesystem::path& path,
                                                std::span<const std::uint8_t> rgba,
                                                std::uint32_t width, std::uint32_t height) {
    // Encoding finishes before the file is opened, so an abort on a wrong size leaves an existing
    // file untouched.
    std::vector<std::uint8_t> png = encode_png(rgba, width, height);
    return write_file_bytes(path, png);
}

}  // namespace bw
