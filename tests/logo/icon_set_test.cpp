/*
 * Tests the icon containers at two levels. build_ico and build_icns get made-up byte strings as
 * payloads, so the tests can work out every length and offset themselves. write_icon_set then runs
 * against real folders, and its files are read back with the separate readers and with file(1).
 * The PNG files read first become the reference that the images inside the ICO and ICNS files must
 * equal byte for byte. Each folder comes emptied from fresh_folder, so results do not depend on an
 * earlier run.
 */
#include "logo/icon_set.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>

#include "decoders.h"

using namespace bw;
using namespace bw::test;
namespace fs = std::filesystem;

namespace {

// Empties the folder before creating it, so a file left by an earlier run cannot satisfy an
// existence check or upset a count. Each test needs a name of its own, because remove_all deletes
// everything below it.
fs::path fresh_folder(const std::string& name) {
    fs::path dir = fs::path(BW_TEST_OUTPUT_DIR) / "logo-icons" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// `file -b` on a path; empty when the tool is missing.
std::string file_type(const fs::path& path) {
    // The quotes keep a path with spaces in one piece for the shell. Dropping stderr makes a
    // missing tool show up as empty output.
    std::string command = "file -b '" + path.string() + "' 2>/dev/null";
    // A stream from popen must be closed with pclose, which also waits for the command. The
    // deleter does this on every return and is not called for a null pipe.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return {};
    std::string out;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe.get())) out += buffer;
    return out;
}

// The ASSERT leaves only this helper when decoding fails, so the calling test carries on with its
// next check.
void expect_png_of_size(std::span<const std::uint8_t> png, std::uint32_t size) {
    auto decoded = decode_png(png);
    ASSERT_TRUE(decoded) << size;
    EXPECT_EQ(decoded->width, size);
    EXPECT_EQ(decoded->height, size);
}

}  // namespace

TEST(BuildIco, DirectoryEntriesAndOffsets) {
    // Lengths and fill bytes all differ, so swapped images or a wrong offset cannot go unnoticed.
    const Bytes a(5, 0xA1), b(300, 0xB2), c(1, 0xC3), d(17, 0xD4);
    const IcoImage images[] = {{16, a}, {255, b}, {256, c}, {512, d}};
    Bytes ico = build_ico(images);
    ASSERT_EQ(ico.size(), 6u + 4 * 16 + 5 + 300 + 1 + 17);
    EXPECT_EQ(le16(ico, 0), 0);
    EXPECT_EQ(le16(ico, 2), 1);
    EXPECT_EQ(le16(ico, 4), 4);
    const std::uint8_t sides[] = {16, 255, 0, 0};  // 256 and more are written as 0
    // Image data starts right after the directory, at 6 + 64 = 70. The following images start at
    // 75, 375 and 376, and the file ends at 393.
    std::uint32_t offset = 6 + 4 * 16;
    for (std::size_t i = 0; i < 4; ++i) {
        const std::size_t e = 6 + 16 * i;
        EXPECT_EQ(ico[e], sides[i]) << i;
        EXPECT_EQ(ico[e + 1], sides[i]) << i;
        EXPECT_EQ(ico[e + 2], 0);
        EXPECT_EQ(ico[e + 3], 0);
        // One colour plane and 32 bits per pixel.
        EXPECT_EQ(le16(ico, e + 4), 1);
        EXPECT_EQ(le16(ico, e + 6), 32);
        EXPECT_EQ(le32(ico, e + 8), images[i].png.size());
        EXPECT_EQ(le32(ico, e + 12), offset);
        EXPECT_TRUE(std::equal(images[i].png.begin(), images[i].png.end(), ico.begin() + offset));
        offset += static_cast<std::uint32_t>(images[i].png.size());
    }
}

TEST(BuildIcns, BigEndianLengthsAndElementOrder) {
    // 70000 is 0x11170, which needs three bytes, so swapped byte order or a length cut to 16 bits
    // would show.
    const Bytes a(3, 1), b(70000, 2);
    const IcnsElement elements[] = {{"icp4", a}, {"ic10", b}, {"ic11", a}};
    Bytes icns = build_icns(elements);
    ASSERT_EQ(icns.size(), 8u + 3 * 8 + 3 + 70000 + 3);
    EXPECT_EQ(std::string(icns.begin(), icns.begin() + 4), "icns");
    EXPECT_EQ(be32(icns, 4), icns.size());
    std::size_t at = 8;
    for (const IcnsElement& e : elements) {
        EXPECT_EQ(std::string(icns.begin() + at, icns.begin() + at + 4), e.type);
        // An element's length includes its own 8-byte header. The elements therefore start at 8,
        // 19 and 70027, and the file ends at 70038.
        EXPECT_EQ(be32(icns, at + 4), 8 + e.png.size());
        EXPECT_TRUE(std::equal(e.png.begin(), e.png.end(), icns.begin() + at + 8));
        at += 8 + e.png.size();
    }
}

TEST(WriteIconSet, WritesTheWholeSetThatStandardToolsRead) {
    const fs::path dir = fresh_folder("set") / "nested" / "icons";
    fs::create_directories(dir / "png");
    // An older set is replaced, unrelated files stay.
    { std::ofstream(dir / "keep.txt") << "mine"; }
    { std::ofstream(dir / "icon.ico") << std::string(500000, 'x'); }
    { std::ofstream(dir / "png" / "16.png") << "old"; }

    auto written = write_icon_set(dir);
    ASSERT_TRUE(written) << written.error();

    // The comparison also fixes the order of the returned paths: the PNG files in PNG_SIZES order,
    // then the four container and bitmap files.
    std::vector<fs::path> expected;
    for (std::uint32_t size : PNG_SIZES) expected.push_back(dir / "png" / (std::to_string(size) + ".png"));
    for (const char* name : {"icon.ico", "icon.icns", "wizard.bmp", "header.bmp"}) expected.push_back(dir / name);
    EXPECT_EQ(*written, expected);
    EXPECT_EQ(read_file(dir / "keep.txt"), (Bytes{'m', 'i', 'n', 'e'}));

    // PNG files: each decodes at its size.
    std::map<std::uint32_t, Bytes> pngs;
    for (std::uint32_t size : PNG_SIZES) {
        pngs[size] = read_file(dir / "png" / (std::to_string(size) + ".png"));
        expect_png_of_size(pngs[size], size);
    }

    // ICO: seven PNG images after a 118-byte header and directory.
    const Bytes ico = read_file(dir / "icon.ico");
    // 6 + 7 × 16 = 118. This has to hold before the fixed offsets below are read. A change to the
    // number of ICO sizes means changing 118 and the count of 7.
    ASSERT_GE(ico.size(), 118u);
    EXPECT_EQ(le16(ico, 0), 0);
    EXPECT_EQ(le16(ico, 2), 1);
    EXPECT_EQ(le16(ico, 4), 7);
    std::uint32_t offset = 118;
    for (std::size_t i = 0; i < ICO_SIZES.size(); ++i) {
        const std::uint32_t size = ICO_SIZES[i];
        const std::size_t e = 6 + 16 * i;
        SCOPED_TRACE(size);
        EXPECT_EQ(ico[e], size == 256 ? 0 : size);
        EXPECT_EQ(ico[e + 1], size == 256 ? 0 : size);
        EXPECT_EQ(le16(ico, e + 6), 32);
        const std::uint32_t length = le32(ico, e + 8);
        EXPECT_EQ(le32(ico, e + 12), offset);
        // Checked before the iterators are formed, since a wrong length would put them past the
        // end. Widening to size_t keeps the sum from wrapping at 32 bits.
        ASSERT_LE(std::size_t{offset} + length, ico.size());
        Bytes image(ico.begin() + offset, ico.begin() + offset + length);
        expect_png_of_size(image, size);
        // A size absent from PNG_SIZES would make the map supply an empty entry, and the
        // comparison would fail.
        EXPECT_EQ(image, pngs[size]);  // the same logo gives the same bytes
        offset += length;
    }
    // The last image ends exactly at the end of the file, so nothing of the older 500000-byte file
    // is left behind it.
    EXPECT_EQ(offset, ico.size());

    // ICNS: eleven elements; equal sizes hold identical PNG bytes.
    const Bytes icns = read_file(dir / "icon.icns");
    ASSERT_GE(icns.size(), 8u);
    EXPECT_EQ(std::string(icns.begin(), icns.begin() + 4), "icns");
    EXPECT_EQ(be32(icns, 4), icns.size());
    std::map<std::string, Bytes> elements;
    std::size_t at = 8;
    for (const IcnsEntry& entry : ICNS_ENTRIES) {
        SCOPED_TRACE(std::string(entry.type));
        ASSERT_LE(at + 8, icns.size());
        EXPECT_EQ(std::string(icns.begin() + at, icns.begin() + at + 4), entry.type);
        const std::uint32_t length = be32(icns, at + 4);
        // A length below 8 would put the start of the PNG data after its end, so both bounds are
        // asserted before the copy.
        ASSERT_GE(length, 8u);
        ASSERT_LE(at + length, icns.size());
        Bytes png(icns.begin() + at + 8, icns.begin() + at + length);
        expect_png_of_size(png, entry.size);
        EXPECT_EQ(png, pngs[entry.size]);
        elements[std::string(entry.type)] = std::move(png);
        at += length;
    }
    EXPECT_EQ(at, icns.size());
    // Works out the third element's position from the first two PNG lengths: the file header, then
    // an 8-byte header before each PNG.
    EXPECT_EQ(std::string(icns.begin() + 8 + 8 + elements["icp4"].size() + 8 + elements["icp5"].size(),
                          icns.begin() + 8 + 8 + elements["icp4"].size() + 8 + elements["icp5"].size() + 4),
              "icp6");  // the third element
    // Each pair is one pixel size stored under two types, a plain one and a double-resolution one.
    // For example, icp5 is 32 pixels and ic11 is 16 points at double scale.
    for (auto [a, b] : {std::pair{"icp5", "ic11"}, {"icp6", "ic12"}, {"ic08", "ic13"}, {"ic09", "ic14"}})
        EXPECT_EQ(elements[a], elements[b]) << a << " " << b;

    // Bitmaps: header fields, and the wizard's gradient in its first stored (bottom) row.
    const Bytes wizard = read_file(dir / "wizard.bmp");
    ASSERT_EQ(wizard.size(), 54u + 492u * 314u);  // 164 × 3 = 492, already a multiple of 4
    // Width and height sit at offsets 18 and 22, after the 14-byte file header and the first field
    // of the info header. A positive height means that rows are stored bottom-up.
    EXPECT_EQ(le32(wizard, 18), 164u);
    EXPECT_EQ(le32(wizard, 22), 314u);
    // Pixels are stored as blue, green, red, so this one is red 7, green 10, blue 24.
    EXPECT_EQ((Bytes{wizard[54], wizard[55], wizard[56]}), (Bytes{24, 10, 7}));
    // The last stored row is the top of the picture: 54 + 492 × 313 = 154050.
    const std::size_t top_row = 54 + 492u * 313;
    EXPECT_EQ((Bytes{wizard[top_row], wizard[top_row + 1], wizard[top_row + 2]}), (Bytes{74, 34, 27}));
    const Bytes header = read_file(dir / "header.bmp");
    ASSERT_EQ(header.size(), 54u + 452u * 57u);  // 150 × 3 = 450, padded to 452
    EXPECT_EQ(le32(header, 18), 150u);
    EXPECT_EQ(le32(header, 22), 57u);
    EXPECT_EQ((Bytes{header[54], header[55], header[56]}), (Bytes{255, 255, 255}));

    // What `file` makes of them.
    if (file_type(dir / "keep.txt").empty()) GTEST_SKIP() << "file(1) is not installed";
    // The skip comes after all byte-level checks, so those still run where the tool is missing.
    // The wanted texts are file(1)'s own wording.
    EXPECT_NE(file_type(dir / "png" / "1024.png").find("PNG image data, 1024 x 1024, 8-bit/color RGBA"),
              std::string::npos);
    EXPECT_NE(file_type(dir / "png" / "16.png").find("PNG image data, 16 x 16"), std::string::npos);
    EXPECT_NE(file_type(dir / "icon.ico").find("MS Windows icon resource - 7 icons"), std::string::npos)
        << file_type(dir / "icon.ico");
    EXPECT_NE(file_type(dir / "icon.icns").find("Mac OS X icon"), std::string::npos)
        << file_type(dir / "icon.icns");
    EXPECT_NE(file_type(dir / "wizard.bmp").find("PC bitmap"), std::string::npos);
    EXPECT_NE(file_type(dir / "wizard.bmp").find("164 x 314 x 24"), std::string::npos)
        << file_type(dir / "wizard.bmp");
    EXPECT_NE(file_type(dir / "header.bmp").find("150 x 57 x 24"), std::string::npos)
        << file_type(dir / "header.bmp");
}

TEST(WriteIconSet, FolderUnderAFileFailsWithTheSystemErrorAndWritesNothing) {
    const fs::path base = fresh_folder("under-file");
    { std::ofstream(base / "plain.txt") << "x"; }
    // The parent of the requested folder is a regular file, so the folder cannot be created.
    auto result = write_icon_set(base / "plain.txt" / "icons");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "Not a directory");
    // The one entry is plain.txt, so nothing was added beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(base), fs::directory_iterator()), 1);
}

TEST(WriteIconSet, StopsAtTheFirstFailedWriteAndKeepsEarlierFiles) {
    // A folder where "icon.ico" should go: the PNG files are written, then
    // the set stops with the system's error and writes nothing after it.
    const fs::path dir = fresh_folder("blocked");
    // Opening a directory for writing fails, which blocks the set at this one name.
    fs::create_directories(dir / "icon.ico");
    auto result = write_icon_set(dir);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "Is a directory");
    EXPECT_TRUE(fs::exists(dir / "png" / "1024.png"));
    EXPECT_FALSE(fs::exists(dir / "icon.icns"));
    EXPECT_FALSE(fs::exists(dir / "wizard.bmp"));
}
