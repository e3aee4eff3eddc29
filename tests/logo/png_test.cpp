/*
 * Tests the PNG encoder layer by layer against libpng and zlib. Decoded pixels must equal the
 * input, while idat_of pulls out the compressed stream so that its filtered rows and deflate
 * tokens can be checked beneath the pixel level. Small inputs pin exact bytes, and larger ones
 * test match lengths, the window limit and the checksums. The last tests cover file errors and the
 * process exit on a wrong pixel count. Random data comes from fixed seeds, so a failure repeats.
 */
#include "logo/png.h"

#include <zlib.h>

#include <gtest/gtest.h>

#include <random>

#include "decoders.h"
#include "logo/deflate.h"
#include "logo/logo.h"

using namespace bw;
using namespace bw::test;

namespace {

// The fills differ in how well they compress: Uniform gives long matches, Noise hardly any, and
// Gradient lies between.
enum class Fill { Uniform, Noise, Gradient, Logo };

// Builds w × h RGBA pixels, with the noise seeded from the size, so equal sizes give equal
// pictures. Logo leaves the pixels at zero, and the caller uses render_logo instead.
Bytes make_picture(std::uint32_t w, std::uint32_t h, Fill fill) {
    Bytes px(std::size_t{w} * h * 4);
    std::mt19937 rng(w * 7919u + h);
    for (std::size_t i = 0; i < px.size(); ++i) {
        std::size_t p = i / 4, x = p % w, y = p / w;
        switch (fill) {
        // The four channels become 0x40, 0x71, 0xA2 and 0xD3 in every pixel.
        case Fill::Uniform: px[i] = static_cast<std::uint8_t>(0x40 + 0x31 * (i % 4)); break;
        case Fill::Noise: px[i] = static_cast<std::uint8_t>(rng()); break;
        // Alpha stays at 200 while the colours wrap at 256: red at x = 100 is 300, stored as 44.
        case Fill::Gradient: px[i] = static_cast<std::uint8_t>(i % 4 == 3 ? 200 : x * 3 + y * (i % 4)); break;
        case Fill::Logo: break;
        }
    }
    return px;
}

// Joins the IDAT chunks in file order, because PNG treats their contents as one zlib stream. A
// file with broken framing gives an empty result, which then fails the caller's checks.
Bytes idat_of(const Bytes& png) {
    auto chunks = read_png_chunks(png);
    if (!chunks) return {};
    Bytes all;
    for (const auto& c : *chunks)
        if (c.type == "IDAT") all.insert(all.end(), c.data.begin(), c.data.end());
    return all;
}

}  // namespace

TEST(EncodePng, StandardDecodersReadBackTheExactPixels) {
    struct Case {
        const char* name;
        std::uint32_t w, h;
        Fill fill;
    } cases[] = {
        {"1x1", 1, 1, Fill::Noise},
        {"one row", 37, 1, Fill::Noise},
        {"one column", 1, 53, Fill::Noise},
        {"odd noise", 97, 61, Fill::Noise},
        {"uniform", 256, 256, Fill::Uniform},
        {"noise over 32 KiB", 200, 50, Fill::Noise},  // 50 × 801 filtered bytes
        {"gradient over 32 KiB", 301, 300, Fill::Gradient},
        {"logo", 128, 128, Fill::Logo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The logo is square, so the width alone sets its size.
        Bytes px = c.fill == Fill::Logo ? render_logo(c.w) : make_picture(c.w, c.h, c.fill);
        Bytes png = encode_png(px, c.w, c.h);

        auto decoded = decode_png(png);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->width, c.w);
        EXPECT_EQ(decoded->height, c.h);
        EXPECT_TRUE(decoded->rgba == px);

        // zlib (which enforces the 32 KiB window the header declares) gives
        // back the filtered rows, and the stream is one fixed-code block.
        Bytes idat = idat_of(png);
        auto inflated = zlib_inflate(idat);
        ASSERT_TRUE(inflated);
        // A decoder undoes whichever filter a row names, so only this comparison pins the choice
        // of filter.
        EXPECT_TRUE(*inflated == png_filter_rows(px, c.w, c.h));
        DeflateSummary s = summarize_fixed_deflate(idat);
        EXPECT_TRUE(s.ok);
        EXPECT_EQ(s.blocks, 1);
        EXPECT_TRUE(s.all_fixed);
        EXPECT_EQ(s.trailing_bytes, 4u);
        // Deflate itself allows no distance above 32768 and no match longer than 258.
        EXPECT_LE(s.farthest_distance, 32768u);
        EXPECT_LE(s.longest_match, 258u);
    }
}

TEST(EncodePng, WritesOnlySignatureIhdrIdatIend) {
    Bytes px = make_picture(70, 3, Fill::Noise);
    Bytes png = encode_png(px, 70, 3);
    auto chunks = read_png_chunks(png);
    ASSERT_TRUE(chunks);
    ASSERT_EQ(chunks->size(), 3u);
    const char* types[] = {"IHDR", "IDAT", "IEND"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ((*chunks)[i].type, types[i]);
        EXPECT_TRUE((*chunks)[i].crc_ok) << types[i];
    }
    // Width 70 and height 3 in big-endian order, then 8 bits per channel, colour type 6 (RGBA),
    // and zeros for compression, filter method and interlacing.
    EXPECT_EQ((*chunks)[0].data, (Bytes{0, 0, 0, 70, 0, 0, 0, 3, 8, 6, 0, 0, 0}));
    EXPECT_TRUE((*chunks)[2].data.empty());
    Bytes idat = (*chunks)[1].data;
    ASSERT_GE(idat.size(), 6u);
    // 0x78 declares deflate with a 32 KiB window. The second byte makes the pair a multiple of 31,
    // as zlib requires: 0x7801 = 30721 = 31 × 991.
    EXPECT_EQ(idat[0], 0x78);
    EXPECT_EQ(idat[1], 0x01);
    Bytes filtered = png_filter_rows(px, 70, 3);
    // The checksum covers the filtered bytes before compression, not the raw pixels.
    EXPECT_EQ(be32(idat, idat.size() - 4), adler32(1, filtered.data(), static_cast<uInt>(filtered.size())));
}

TEST(EncodePng, FiltersRowZeroWithNoneAndLaterRowsWithUp) {
    const Bytes px = {10, 20, 30, 40, 250, 0, 1, 255,   // row 0
                      5, 20, 31, 40, 4, 255, 1, 0};     // row 1
    // Up subtracts the byte above modulo 256: 5 − 10 gives 251, 4 − 250 gives 10 and 0 − 255 gives
    // 1.
    Bytes filtered = png_filter_rows(px, 2, 2);
    EXPECT_EQ(filtered, (Bytes{0, 10, 20, 30, 40, 250, 0, 1, 255,
                               2, 251, 0, 1, 0, 10, 255, 0, 1}));
}

TEST(EncodePng, OnePixelIsFiveLiterals) {
    // The five literals are the filter byte and four channels. 200 is above 143, so its fixed code
    // takes 9 bits instead of 8. The block's 51 bits round up to 7 bytes.
    Bytes png = encode_png(Bytes{1, 2, 3, 200}, 1, 1);
    Bytes idat = idat_of(png);
    DeflateSummary s = summarize_fixed_deflate(idat);
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.literals, 5u);
    EXPECT_EQ(s.matches, 0u);
    // 2 header bytes, 3 + 4 × 8 + 9 + 7 bits of block, 4 bytes of Adler-32.
    EXPECT_EQ(idat.size(), 2u + 7u + 4u);
    EXPECT_EQ(*zlib_inflate(idat), (Bytes{0, 1, 2, 3, 200}));
}

TEST(EncodePng, ZeroRowsGiveAnEmptyBlockAndAdlerOne) {
    Bytes png = encode_png(Bytes{}, 5, 0);
    // The block is a final bit, the two type bits and a 7-bit end code, 10 bits in all, which
    // gives 0x03 0x00. Adler-32 of no data is 1.
    EXPECT_EQ(idat_of(png), (Bytes{0x78, 0x01, 0x03, 0x00, 0, 0, 0, 1}));
    // An empty result differs from nullopt, so an inflate error would fail here.
    EXPECT_EQ(zlib_inflate(idat_of(png)), Bytes{});  // a complete, empty zlib stream
    auto chunks = read_png_chunks(png);
    ASSERT_TRUE(chunks);
    ASSERT_EQ(chunks->size(), 3u);
    for (const auto& c : *chunks) EXPECT_TRUE(c.crc_ok) << c.type;
    // Signature, IHDR with 13 data bytes, IDAT with 8 and IEND with none. Each chunk adds 12 bytes
    // of length, type and CRC.
    EXPECT_EQ(png.size(), 8u + 25u + 20u + 12u);
}

TEST(EncodePng, UniformPictureUsesFullLengthMatches) {
    // Equal rows filter to a 2 followed by 1024 zeros, which leaves runs long enough for the
    // longest match.
    Bytes px = make_picture(256, 256, Fill::Uniform);
    Bytes idat = idat_of(encode_png(px, 256, 256));
    DeflateSummary s = summarize_fixed_deflate(idat);
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.longest_match, 258u);
    EXPECT_LT(idat.size(), px.size() / 50);
}

TEST(EncodePng, MatchesReachBackAtMostOneWindow) {
    // Rows repeat with a period just over 32 KiB: the only long matches lie
    // out of reach, so a wrong window limit shows as a distance above 32768.
    const std::uint32_t w = 8193;  // 1 + 8193 × 4 = 32773 filtered bytes per row
    Bytes px(std::size_t{w} * 4 * 4);
    std::mt19937 rng(5);
    // Only row 0 is random. The rows below become 2, 3 and 4 times it modulo 256.
    for (std::size_t i = 0; i < std::size_t{w} * 4; ++i) px[i] = static_cast<std::uint8_t>(rng());
    // Each row is the one above plus row 0, so every filtered row holds
    // the same noise, one row (32773 bytes) apart.
    for (std::size_t y = 1; y < 4; ++y)
        for (std::size_t i = 0; i < std::size_t{w} * 4; ++i)
            px[y * w * 4 + i] = static_cast<std::uint8_t>(px[(y - 1) * w * 4 + i] + px[i]);
    Bytes png = encode_png(px, w, 4);
    Bytes idat = idat_of(png);
    DeflateSummary s = summarize_fixed_deflate(idat);
    ASSERT_TRUE(s.ok);
    EXPECT_LE(s.farthest_distance, 32768u);
    // Keeping within the window must not cost any pixels.
    auto decoded = decode_png(png);
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(decoded->rgba == px);
}

TEST(EncodePng, ChecksumsMatchZlib) {
    std::mt19937 rng(11);
    // 5552 is the most bytes zlib sums before reducing Adler-32 modulo 65521, so the lengths step
    // across that edge. All-0xFF data makes the sums largest, which would expose an overflow.
    for (std::size_t n : {0u, 1u, 3u, 5551u, 5552u, 5553u, 100000u}) {
        Bytes noise(n), ones(n, 0xFF);
        for (auto& b : noise) b = static_cast<std::uint8_t>(rng());
        for (const Bytes* data : {&noise, &ones}) {
            EXPECT_EQ(compute_crc32(*data), crc32(0, data->data(), static_cast<uInt>(n))) << n;
            EXPECT_EQ(compute_adler32(*data), adler32(1, data->data(), static_cast<uInt>(n))) << n;
        }
    }
}

TEST(EncodePng, WriteFileReportsTheSystemError) {
    auto dir = std::filesystem::path(BW_TEST_OUTPUT_DIR) / "logo-png";
    std::filesystem::create_directories(dir);
    Bytes px = make_picture(3, 2, Fill::Noise);
    ASSERT_TRUE(write_png_file(dir / "small.png", px, 3, 2));
    auto decoded = decode_png(read_file(dir / "small.png"));
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(decoded->rgba == px);

    auto missing = write_png_file(dir / "no-such-folder" / "x.png", px, 3, 2);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "No such file or directory");

    // A device that takes the file but none of its bytes: a full disk
    // must not pass for a written file.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    // Opening the device succeeds and writing fails. With buffered output the error can appear as
    // late as the flush or close.
    auto full = write_png_file("/dev/full", px, 3, 2);
    ASSERT_FALSE(full);
    EXPECT_EQ(full.error(), "No space left on device");
}

TEST(EncodePngDeathTest, WrongPixelCountEndsTheProcess) {
    // 2 × 2 pixels need 16 bytes, not 12. The call runs in a child process, whose stderr must
    // contain this message.
    EXPECT_DEATH(encode_png(Bytes(12), 2, 2), "ピクセル数が幅×高さと合っていない");
}
