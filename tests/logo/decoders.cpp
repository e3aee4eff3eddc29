/*
 * Reads PNG, zlib and deflate data back for the logo tests, apart from the code that writes it.
 * libpng gives the pixels and zlib the unpacked bytes, while the chunk walk and the deflate walk
 * are done by hand to show the structure those libraries hide. Malformed input comes back as an
 * empty optional, or as a summary whose ok was not set by a finished walk. The byte-order readers
 * check no bounds, so their callers must do so first.
 */
#include "decoders.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace bw::test {

std::optional<DecodedPng> decode_png(std::span<const std::uint8_t> png) {
    png_image image;
    // libpng's simplified API requires a zeroed struct with the version filled in before the first
    // call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return std::nullopt;
    image.format = PNG_FORMAT_RGBA;
    DecodedPng out;
    out.width = image.width;
    out.height = image.height;
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    // The null background is fine because RGBA output keeps its alpha. Row stride 0 means tightly
    // packed rows, which is the size reserved above.
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return out;
}

// Needs four bytes from at on. Each byte is widened before the shift, because a byte of 0x80 or
// more shifted by 24 doesn't fit a signed int.
std::uint32_t be32(std::span<const std::uint8_t> b, std::size_t at) {
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) |
           b[at + 3];
}

std::uint32_t le32(std::span<const std::uint8_t> b, std::size_t at) {
    return (std::uint32_t{b[at + 3]} << 24) | (std::uint32_t{b[at + 2]} << 16) | (std::uint32_t{b[at + 1]} << 8) |
           b[at];
}

std::uint16_t le16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

// Splits the file into its chunks in order. A wrong CRC is only noted in crc_ok, while a bad
// signature or a chunk running past the end rejects the whole file. A bare signature gives an
// empty list.
std::optional<std::vector<PngChunk>> read_png_chunks(std::span<const std::uint8_t> png) {
    static const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (png.size() < 8 || std::memcmp(png.data(), signature, 8) != 0) return std::nullopt;
    std::vector<PngChunk> chunks;
    std::size_t at = 8;
    while (at < png.size()) {
        // 12 is what a chunk takes without its data: length, type and CRC, four bytes each.
        if (png.size() - at < 12) return std::nullopt;
        std::uint32_t length = be32(png, at);
        // Compared by subtraction, so a huge length can't overflow a sum. The check above keeps
        // the left side from wrapping below zero.
        if (png.size() - at - 12 < length) return std::nullopt;
        PngChunk c;
        c.type.assign(reinterpret_cast<const char*>(png.data() + at + 4), 4);
        c.data.assign(png.begin() + static_cast<std::ptrdiff_t>(at + 8),
                      png.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
        // The CRC covers the type and the data but not the length field, hence the start at at + 4
        // and the size length + 4.
        uLong crc = crc32(0L, png.data() + at + 4, static_cast<uInt>(length + 4));
        c.crc_ok = crc == be32(png, at + 8 + length);
        chunks.push_back(std::move(c));
        at += 12 + length;
    }
    return chunks;
}

// Succeeds only if the stream ends properly and uses up the input: both a cut stream and extra
// bytes after the end give nullopt. Window bits of 15 expect the zlib header and allow the largest
// window.
std::optional<Bytes> zlib_inflate(std::span<const std::uint8_t> stream) {
    z_stream z{};
    if (inflateInit2(&z, 15) != Z_OK) return std::nullopt;
    z.next_in = const_cast<Bytef*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    Bytes out;
    std::uint8_t buffer[65536];
    int rc;
    do {
        z.next_out = buffer;
        z.avail_out = sizeof buffer;
        // Z_OK means there is more to do. Input that runs out early ends the loop with
        // Z_BUF_ERROR, so a cut stream can't spin here.
        rc = inflate(&z, Z_NO_FLUSH);
        out.insert(out.end(), buffer, buffer + (sizeof buffer - z.avail_out));
    } while (rc == Z_OK);
    bool whole = rc == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    if (!whole) return std::nullopt;
    return out;
}

namespace {

// A cursor over a bit stream that takes the lowest bit of each byte first. get and get_code don't
// check the end, so has must be asked before either.
struct BitReader {
    std::span<const std::uint8_t> data;
    std::size_t bit = 0;

    bool has(std::size_t n) const { return bit + n <= data.size() * 8; }
    std::uint32_t get(int n) {  // LSB-first, as deflate stores values
        std::uint32_t v = 0;
        for (int i = 0; i < n; ++i, ++bit) v |= ((data[bit / 8] >> (bit % 8)) & 1u) << i;
        return v;
    }
    // The same bits read differently by the two methods: 1, 1, 0 is 3 from get and 6 from
    // get_code.
    std::uint32_t get_code(int n) {  // Huffman codes arrive most significant bit first
        std::uint32_t v = 0;
        for (int i = 0; i < n; ++i, ++bit) v = (v << 1) | ((data[bit / 8] >> (bit % 8)) & 1u);
        return v;
    }
};

// Decodes one fixed-code literal/length symbol.
std::optional<std::uint32_t> fixed_symbol(BitReader& r) {
    if (!r.has(7)) return std::nullopt;
    // Fixed codes are 7, 8 or 9 bits long, and the value read so far tells whether another bit
    // belongs to it. For the letter A, the first seven bits give 0x38, above 0x17; the eighth
    // makes it 0x71, and 0x71 - 0x30 = 65.
    std::uint32_t c = r.get_code(7);
    if (c <= 0x17) return 256 + c;
    if (!r.has(1)) return std::nullopt;
    c = (c << 1) | r.get_code(1);
    if (c >= 0x30 && c <= 0xBF) return c - 0x30;
    if (c >= 0xC0 && c <= 0xC7) return 280 + (c - 0xC0);
    if (!r.has(1)) return std::nullopt;
    c = (c << 1) | r.get_code(1);
    if (c >= 0x190 && c <= 0x1FF) return 144 + (c - 0x190);
    return std::nullopt;
}

}  // namespace

// Walks the blocks and counts literals and matches without rebuilding the data. ok is set only
// after the final block's end symbol; an early return keeps the counts reached so far. A block
// that isn't fixed-coded clears all_fixed and ends the walk.
DeflateSummary summarize_fixed_deflate(std::span<const std::uint8_t> stream) {
    // Indexed by symbol - 257: symbol 266 has base 13 and one extra bit, so it stands for length
    // 13 or 14.
    static const std::uint16_t len_base[29] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27,
                                               31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static const std::uint8_t len_extra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                               2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    static const std::uint16_t dist_base[30] = {1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129,
                                                193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097,
                                                6145, 8193, 12289, 16385, 24577};
    static const std::uint8_t dist_extra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                                6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
    DeflateSummary s;
    if (stream.size() < 2) return s;
    // Skips the two-byte zlib header; deflate data starts right after it.
    BitReader r{stream.subspan(2)};
    bool final_block = false;
    while (!final_block) {
        if (!r.has(3)) return s;
        final_block = r.get(1) == 1;
        std::uint32_t type = r.get(2);
        ++s.blocks;
        if (type != 1) {
            s.all_fixed = false;
            return s;
        }
        for (;;) {
            auto sym = fixed_symbol(r);
            if (!sym) return s;
            if (*sym < 256) {
                ++s.literals;
                continue;
            }
            if (*sym == 256) break;
            std::uint32_t li = *sym - 257;
            // Symbols 286 and 287 have codes but no meaning, and would index past the tables.
            // Distance codes 30 and 31 are turned away below for the same reason.
            if (li >= 29 || !r.has(len_extra[li])) return s;
            std::size_t length = len_base[li] + r.get(len_extra[li]);
            if (!r.has(5)) return s;
            // The distance code is read as a Huffman code, its extra bits as a plain value; mixing
            // up the two bit orders would give wrong distances.
            std::uint32_t di = r.get_code(5);
            if (di >= 30 || !r.has(dist_extra[di])) return s;
            std::size_t distance = dist_base[di] + r.get(dist_extra[di]);
            ++s.matches;
            s.longest_match = std::max(s.longest_match, length);
            s.farthest_distance = std::max(s.farthest_distance, distance);
        }
    }
    s.ok = true;
    // The last deflate byte may be partly used, so the position is rounded up. A complete zlib
    // stream leaves 4 here, its checksum.
    s.trailing_bytes = r.data.size() - (r.bit + 7) / 8;
    return s;
}

// A file that can't be opened gives empty Bytes, the same as an empty file.
Bytes read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace bw::test
