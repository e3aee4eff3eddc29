/*
 * Tests the way from font folders to chosen fonts, step by step: names are normalized to keys,
 * installed keys are scored against wanted ones, folders are scanned into a map from key to path,
 * and candidate lists are looked up in that map until a fitting font turns up. The early tests
 * manage with made-up keys and empty files, because scoring and indexing look at names. Choosing a
 * face or checking a character needs file contents, so later tests use small built fonts or links
 * to installed ones. choose_fonts comes last, where a whole set is picked for a pairing and a
 * script.
 */
#include "fonts/discovery.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include "font_fixtures.h"
#include "fonts/candidates.h"

namespace bw {
namespace {

using namespace bw::test;
namespace fs = std::filesystem;

// Spaces, hyphens, underscores and dots disappear, so different spellings of one font name meet in
// the same key. Letters outside ASCII must survive, or Japanese font names would shrink to almost
// nothing. A name made of separators alone gives an empty key.
TEST(NormalizeFontKey, KeepsLettersAndDigitsLowerCased) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"Noto Sans CJK Regular", "notosanscjkregular"},
        {"NotoSansCJK-Regular", "notosanscjkregular"},
        {"ヒラギノ角ゴシック W3", "ヒラギノ角ゴシックw3"},
        {"DejaVu_Sans.Mono", "dejavusansmono"},
        {"İstanbul", "i\u0307stanbul"},  // full lower-case mapping, two characters
        {"Ⅻ-Σ", "ⅻσ"},                   // letter numbers kept; final-sigma rule not applied
        {"--- . ---", ""},
    };
    for (auto [in, want] : cases) EXPECT_EQ(normalize_font_key(in), want) << in;
}

// Lower is better and 0 is an exact match. An installed key that starts with the wanted one scores
// 1 plus its extra characters; one that holds it further in scores 200 plus the extra. Style words
// that were not asked for add 1000 each: "dejavusansbold" has 4 extra characters and one such
// word, so 1 + 4 + 1000 = 1005. An empty wanted key matches nothing, although each string contains
// it.
TEST(MatchScore, ScoreTable) {
    struct Case {
        std::string_view installed, wanted;
        std::optional<std::uint32_t> score;
    };
    const Case cases[] = {
        {"dejavusans", "dejavusans", 0},
        {"dejavusansbold", "dejavusans", 1 + 4 + 1000},
        {"dejavusansmono", "dejavusans", 1 + 4 + 1000},
        {"menloregularextended", "menlo", 1 + 15},
        {"xmenlo", "menlo", 200 + 1},
        {"dejavusanssemibold", "dejavusans", 1 + 8 + 2000},  // "semibold" also holds "bold"
        {"hackbolditalic", "hackbold", 1 + 6 + 1000},         // "bold" is wanted, "italic" is not
        {"arial", "menlo", std::nullopt},
        {"anything", "", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(match_score(c.installed, c.wanted), c.score) << c.installed;
    // The extra length counts up to 40.
    std::string long_prefix = "menlo" + std::string(60, 'a');
    // 60 extra characters count as 40, so the score is 1 + 40. The cap keeps long prefix matches
    // below 200, where the matches further inside a name begin.
    EXPECT_EQ(match_score(long_prefix, "menlo"), 41u);
    std::string long_contains = "x" + std::string(59, 'a') + "menlo";
    // Here "x" and 59 letters make 60 extra characters, again counted as 40: 200 + 40. Even this
    // stays below the 1000 of a single unwanted style word.
    EXPECT_EQ(match_score(long_contains, "menlo"), 240u);
}

// The paths lead to no real files. That is enough for candidates without a face name, which are
// matched by key alone.
InstalledFonts fake_map(std::initializer_list<std::string_view> keys) {
    InstalledFonts map;
    for (auto k : keys) map.emplace(std::string(k), fs::path("/fonts") / (std::string(k) + ".ttf"));
    return map;
}

TEST(MatchInstalledFont, LowestScoreThenKeyOrder) {
    FontCandidate dejavu{"dejavusans", ""};
    auto with_exact = fake_map({"dejavusansmono", "dejavusansbold", "dejavusans"});
    EXPECT_EQ(match_installed_font(with_exact, dejavu)->path, "/fonts/dejavusans.ttf");
    auto tie = fake_map({"dejavusansmono", "dejavusansbold"});
    // Both keys score 1 + 4 + 1000, so the order of the keys decides, and "bold" sorts before
    // "mono". The result does not depend on the order in which the keys were added.
    EXPECT_EQ(match_installed_font(tie, dejavu)->path, "/fonts/dejavusansbold.ttf");
    EXPECT_FALSE(match_installed_font(tie, FontCandidate{"menlo", ""}));
    EXPECT_FALSE(match_installed_font(tie, FontCandidate{"- -", ""})) << "a key that normalizes to nothing";
    // A face name plays no part for a single font: the file is not even read.
    auto single = match_installed_font(fake_map({"msgothic"}), FontCandidate{"msgothic", "MS Gothic"});
    ASSERT_TRUE(single);
    EXPECT_EQ(single->face_index, 0u);
}

// The extension decides what is indexed, in upper or lower case, and the contents play no part:
// the empty "ab.otf" gets in, while "abc" and the ".bak" link to a real font do not. The scan
// starts at depth 0 and enters folders down to four levels below the root, so "Deep4" is found and
// "Deep5" is not.
TEST(ScanFontDir, IndexRules) {
    FontDir dir;
    fs::path root = dir.path() / "fonts";
    dir.link("fonts/NotoSansCJK-Regular.TTC", "truetype/dejavu/DejaVuSans.ttf");
    dir.link("fonts/font.ttf.bak", "truetype/dejavu/DejaVuSans.ttf");
    dir.write("fonts/abc", {});
    dir.write("fonts/ab.otf", {});
    dir.write("fonts/a/b/c/d/Deep4.otf", {});
    dir.write("fonts/a/b/c/d/e/Deep5.otf", {});
    dir.write("outside/Linked Folder Font.ttf", {});
    fs::create_directory_symlink(dir.path() / "outside", root / "linked");
    dir.link("fonts/z-link.ttf", "truetype/dejavu/DejaVuSans.ttf");

    InstalledFonts map;
    scan_font_dir(root, 0, map);
    EXPECT_EQ(map.at("notosanscjkregular"), root / "NotoSansCJK-Regular.TTC");
    EXPECT_EQ(map.at("deep4"), root / "a/b/c/d/Deep4.otf");
    EXPECT_EQ(map.at("ab"), root / "ab.otf");
    EXPECT_EQ(map.at("zlink"), root / "z-link.ttf") << "a link to a file is indexed under the link's path";
    EXPECT_EQ(map.count("deep5"), 0u);
    EXPECT_EQ(map.count("linkedfolderfont"), 0u) << "a link to a folder is not entered";
    EXPECT_EQ(map.count("font"), 0u);
    // The four keys looked up above are the whole map; the size would reveal an entry that no line
    // asks about.
    EXPECT_EQ(map.size(), 4u);

    // A folder that does not exist adds nothing and raises no error, so a list of standard folders
    // can be scanned without checking them first.
    InstalledFonts none;
    scan_font_dir(dir.path() / "missing", 0, none);
    EXPECT_TRUE(none.empty());
}

// "DejaVuSans" and "DejaVu-Sans" normalize to the same key, so the two files compete for one entry
// and the first folder in the list keeps it. The second folder still adds the keys that are new.
TEST(ScanFontDirs, EarlierFolderWins) {
    FontDir dir;
    dir.write("system/DejaVuSans.ttf", {});
    dir.write("home/DejaVu-Sans.ttf", {});
    dir.write("home/Other.ttf", {});
    std::vector<fs::path> dirs = {dir.path() / "system", dir.path() / "home"};
    auto map = scan_font_dirs(dirs);
    EXPECT_EQ(map.at("dejavusans"), dir.path() / "system/DejaVuSans.ttf");
    EXPECT_EQ(map.at("other"), dir.path() / "home/Other.ttf");
}

TEST(FontDirs, LinuxFoldersInOrder) {
    const char* old_home = getenv("HOME");
    const char* old_data = getenv("XDG_DATA_HOME");
    // The values are copied before setenv runs, since the pointers from getenv may not survive a
    // change. The null checks remember whether a variable was set at all.
    std::string saved_home = old_home ? old_home : "", saved_data = old_data ? old_data : "";
    setenv("HOME", "/home/u", 1);
    setenv("XDG_DATA_HOME", "/data", 1);
    auto dirs = font_dirs();
    ASSERT_GE(dirs.size(), 4u);
    EXPECT_EQ(dirs[0], "/usr/share/fonts");
    EXPECT_EQ(dirs[1], "/usr/local/share/fonts");
    EXPECT_EQ(dirs[2], "/data/fonts");
    EXPECT_EQ(dirs[3], "/home/u/.fonts");
    // A relative XDG_DATA_HOME is ignored and the default below HOME takes its place, without
    // moving the other entries.
    setenv("XDG_DATA_HOME", "relative", 1);
    EXPECT_EQ(font_dirs()[2], "/home/u/.local/share/fonts");
    // This is still the list from the first call. For its fifth folder only the last part of the
    // path is checked.
    ASSERT_EQ(dirs.size(), 5u);
    EXPECT_EQ(dirs[4].filename(), "fonts");
    // A variable that was not set before is removed again. Setting it to an empty string would
    // leave a different environment for later tests.
    if (old_home) setenv("HOME", saved_home.c_str(), 1); else unsetenv("HOME");
    if (old_data) setenv("XDG_DATA_HOME", saved_data.c_str(), 1); else unsetenv("XDG_DATA_HOME");
}

// The counts pin the tables, so adding or dropping a candidate must be matched here. The CJK
// tables are indexed by variant: entry 0 is the Japanese list with 17 sans fonts and entry 3 the
// Korean one with 8, sizes the next test uses again.
TEST(CandidateTables, SizesAsListed) {
    EXPECT_EQ(CJK_SANS_FONTS[0].size(), 17u);
    EXPECT_EQ(CJK_SANS_FONTS[1].size(), 11u);
    EXPECT_EQ(CJK_SANS_FONTS[2].size(), 9u);
    EXPECT_EQ(CJK_SANS_FONTS[3].size(), 8u);
    EXPECT_EQ(CJK_SERIF_FONTS[0].size(), 11u);
    EXPECT_EQ(CJK_SERIF_FONTS[3].size(), 6u);
    EXPECT_EQ(CJK_MONO_FONTS[0].size(), 6u);
    EXPECT_EQ(CJK_MONO_FONTS[3].size(), 4u);
    std::size_t fallback_sizes[] = {10, 8, 9, 8, 7, 8, 9, 7, 5};
    for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(SCRIPT_FALLBACK_FONTS[i].candidates.size(), fallback_sizes[i]);
    // Every stored key is already normalized, or it could never match.
    auto check = [](std::span<const FontCandidate> list) {
        for (const auto& c : list) EXPECT_EQ(normalize_font_key(c.key), c.key);
    };
    for (auto l : CJK_SANS_FONTS) check(l);
    for (auto l : CJK_SERIF_FONTS) check(l);
    for (auto l : CJK_MONO_FONTS) check(l);
    for (const auto& f : SCRIPT_FALLBACK_FONTS) check(f.candidates);
    check(LATIN_SANS_FONTS);
    check(LATIN_SERIF_FONTS);
    check(LATIN_MONO_FONTS);
}

// The Japanese list follows the variant's own as a last resort: 8 Korean entries fill positions 0
// to 7 and the first Japanese one stands at 8. For JP itself the list is not doubled, so it stays
// at 17. A script that is not CJK, such as Arabic, counts as JP.
TEST(CjkCandidates, VariantListThenJapanese) {
    auto kr = cjk_candidates(cjk_variant(Script::Hangul), CJK_SANS_FONTS);
    ASSERT_EQ(kr.size(), 8u + 17u);
    EXPECT_EQ(kr[0].face_name, "Noto Sans CJK KR");
    EXPECT_EQ(kr[8].face_name, "Noto Sans CJK JP");
    EXPECT_EQ(cjk_candidates(CjkVariant::JP, CJK_SANS_FONTS).size(), 17u);
    EXPECT_EQ(cjk_variant(Script::Arabic), CjkVariant::JP);
    EXPECT_EQ(cjk_variant(Script::HanSimplified), CjkVariant::SC);
    EXPECT_EQ(cjk_variant(Script::HanTraditional), CjkVariant::TC);
}

// A folder of links to the Debian fonts the tests rely on.
class RealFonts : public ::testing::Test {
protected:
    // Runs before each test of the fixture, so each gets its own folder and map. The links keep
    // the original file names, because the keys are made from them.
    void SetUp() override {
        dir.link("noto/NotoSansCJK-Regular.ttc", "opentype/noto/NotoSansCJK-Regular.ttc");
        dir.link("noto/NotoSerifCJK-Regular.ttc", "opentype/noto/NotoSerifCJK-Regular.ttc");
        dir.link("noto/NotoSans-Regular.ttf", "truetype/noto/NotoSans-Regular.ttf");
        dir.link("noto/NotoSerif-Regular.ttf", "truetype/noto/NotoSerif-Regular.ttf");
        dir.link("noto/NotoSansArabic-Regular.ttf", "truetype/noto/NotoSansArabic-Regular.ttf");
        dir.link("noto/NotoSansThai-Regular.ttf", "truetype/noto/NotoSansThai-Regular.ttf");
        dir.link("dejavu/DejaVuSans.ttf", "truetype/dejavu/DejaVuSans.ttf");
        dir.link("dejavu/DejaVuSansMono.ttf", "truetype/dejavu/DejaVuSansMono.ttf");
        dir.link("wqy/wqy-microhei.ttc", "truetype/wqy/wqy-microhei.ttc");
        dir.link("ipa/ipagp.ttf", "opentype/ipafont-gothic/ipagp.ttf");
        dir.link("hack/Hack-Regular.ttf", "truetype/hack/Hack-Regular.ttf");
        std::vector<fs::path> dirs = {dir.path()};
        // The scan has to follow the links: the map is filled once, and a file added later would
        // not be in it.
        map = scan_font_dirs(dirs);
    }
    fs::path at(std::string_view relative) const { return dir.path() / relative; }
    FontDir dir;
    InstalledFonts map;
};

// The wanted key finds the file and the face name then finds the font inside it. Several
// candidates share one key here and differ only in the face index. When no face has the name, the
// result is empty; face 0 is not used instead, as it would show another region's glyph shapes.
TEST_F(RealFonts, FaceSelectionInsideACollection) {
    struct Case {
        FontCandidate candidate;
        std::optional<FontFile> want;
    };
    const Case cases[] = {
        {{"notosanscjkregular", "Noto Sans CJK JP"}, FontFile{at("noto/NotoSansCJK-Regular.ttc"), 0}},
        {{"notosanscjkregular", "Noto Sans CJK KR"}, FontFile{at("noto/NotoSansCJK-Regular.ttc"), 1}},
        {{"notosanscjkregular", "Noto Sans CJK SC"}, FontFile{at("noto/NotoSansCJK-Regular.ttc"), 2}},
        {{"notosanscjkregular", "Noto Sans CJK TC"}, FontFile{at("noto/NotoSansCJK-Regular.ttc"), 3}},
        {{"notosanscjkregular", "Noto Sans Mono CJK SC"}, FontFile{at("noto/NotoSansCJK-Regular.ttc"), 7}},
        {{"wqymicrohei", "WenQuanYi Micro Hei Mono"}, FontFile{at("wqy/wqy-microhei.ttc"), 1}},
        // Second pass: a face whose name starts with the wanted one.
        {{"wqymicrohei", "WenQuanYi"}, FontFile{at("wqy/wqy-microhei.ttc"), 0}},
        {{"notosanscjkregular", "Noto Sans CJK XX"}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(match_installed_font(map, c.candidate), c.want) << c.candidate.face_name;
    }
}

// Face names inside a collection: an exact name anywhere beats a name that
// only starts with the wanted one, even in an earlier face.
TEST(MatchInstalledFont, FaceSelectionPrefersAnExactNameOverAnEarlierPrefix) {
    // Builds the tables of a tiny face with a single name, so that nothing but this name can tell
    // the faces of a collection apart.
    auto named = [](std::u16string_view name) {
        return std::vector<Table>{head_table(), maxp_table(4), name_table({{3, 4, utf16be(name)}})};
    };
    FontDir dir;
    // The longer name stands in face 0 on purpose: a single pass that accepted prefixes would stop
    // there and never reach the exact "Foo Sans" in face 1.
    dir.write("FooSans.ttc", collection({named(u"Foo Sans Mono"), named(u"Foo Sans")}));
    dir.write("BarSans.OTC", collection({named(u"Bar Sans"), named(u"Bar Sans Bold")}));
    dir.write("Single.ttc", sfnt({head_table(), maxp_table(4), name_table({{3, 1, utf16be(u"Single One")}})}));
    std::vector<fs::path> dirs = {dir.path()};
    const auto map = scan_font_dirs(dirs);
    struct Case {
        FontCandidate candidate;
        std::optional<std::uint32_t> face;
    };
    // In the third row "foosansm" equals no face name, so the second pass takes "foosansmono",
    // which starts with it. The reverse does not count: "Bar Sans" in face 0 is shorter than the
    // wanted "Bar Sans Bold" and is passed over.
    const Case cases[] = {
        {{"foosans", "Foo Sans"}, 1},            // face 0 only starts with it
        {{"foosans", "Foo-Sans Mono"}, 0},       // names compare normalized
        {{"foosans", "Foo Sans M"}, 0},          // second pass: a prefix
        {{"foosans", "Foo Serif"}, std::nullopt},
        {{"barsans", "Bar Sans Bold"}, 1},       // ".OTC" is a collection too
        {{"single", "Single One"}, 0},           // a ".ttc" without "ttcf" is one face
        {{"single", "Other"}, std::nullopt},     // whose names must still match
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.candidate.face_name);
        auto font = match_installed_font(map, c.candidate);
        // Comparing presence first means that both optionals hold a value when the indices are
        // read.
        ASSERT_EQ(font.has_value(), c.face.has_value());
        if (font) {
            EXPECT_EQ(font->face_index, *c.face);
        }
    }
}

TEST_F(RealFonts, CollectionWithoutTheFaceFallsToTheNextCandidate) {
    FontDir only_wqy;
    // Both links lead to the same collection, so the two entries differ in their keys but not in
    // the faces they offer.
    only_wqy.link("NotoSansCJK-Regular.ttc", "truetype/wqy/wqy-microhei.ttc");
    only_wqy.link("wqy-microhei.ttc", "truetype/wqy/wqy-microhei.ttc");
    std::vector<fs::path> dirs = {only_wqy.path()};
    auto fonts = scan_font_dirs(dirs);
    // The "Noto" file is really WenQuanYi: it has no SC face, so the list
    // goes on to the next installed candidate.
    auto sc = cjk_candidates(CjkVariant::SC, CJK_SANS_FONTS);
    // The key of the first candidate does match a file, but a key is not enough when a face name
    // is given.
    EXPECT_FALSE(match_installed_font(fonts, sc[0]));
    EXPECT_EQ(first_installed(fonts, sc), (FontFile{only_wqy.path() / "wqy-microhei.ttc", 0}));
}

// The Thai font stands first in the list, so the Arabic letter U+0639 is found only if a font
// without the character is skipped. U+0E01 is Thai and stops at the first entry. U+1200 is
// Ethiopic, which neither font covers.
TEST_F(RealFonts, CoverageBySampleCharacter) {
    const FontCandidate arabic_first[] = {{"notosansthairegular", ""}, {"notosansarabicregular", ""}};
    EXPECT_EQ(find_font_covering(map, arabic_first, 0x0639), (FontFile{at("noto/NotoSansArabic-Regular.ttf"), 0}));
    EXPECT_EQ(find_font_covering(map, arabic_first, 0x0E01), (FontFile{at("noto/NotoSansThai-Regular.ttf"), 0}));
    EXPECT_FALSE(find_font_covering(map, arabic_first, 0x1200));
    // Hebrew: no Noto Hebrew here, so DejaVu Sans serves it; Ethiopic: none.
    EXPECT_EQ(find_script_fallback_font(map, Script::Hebrew), (FontFile{at("dejavu/DejaVuSans.ttf"), 0}));
    EXPECT_EQ(find_script_fallback_font(map, Script::Arabic),
              (FontFile{at("noto/NotoSansArabic-Regular.ttf"), 0}));
    EXPECT_FALSE(find_script_fallback_font(map, Script::Ethiopic));
    // Latin has no fallback list of its own, so the answer is empty even though the folder holds
    // Latin fonts.
    EXPECT_FALSE(find_script_fallback_font(map, Script::Latin));
}

TEST(FindFontCovering, UnreadableAndBrokenFilesAreSkipped) {
    FontDir dir;
    // A FIFO named like the first candidate must neither be read nor block.
    fs::path fifo = dir.path() / "NotoSansArabic-Regular.ttf";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    dir.write("NotoSansArabicUI-Regular.ttf", {0, 1, 0, 0, 0, 9});  // not a font
    fs::create_directory(dir.path() / "NotoNaskhArabic-Regular.ttf");  // a folder, entered, holding nothing
    dir.link("DejaVuSans.ttf", "truetype/dejavu/DejaVuSans.ttf");
    std::vector<fs::path> dirs = {dir.path()};
    auto map = scan_font_dirs(dirs);
    EXPECT_EQ(map.count("notosansarabicregular"), 1u) << "indexed by name; read only when needed";
    // Opening a FIFO for reading normally waits for a writer, so a reader that did not turn it
    // away would hang the test here.
    EXPECT_FALSE(read_font_file(fifo));
    // The FIFO gives no data, the six-byte file cannot be parsed and the folder has no entry in
    // the map, so the search goes on to DejaVu Sans, which has the Arabic sample character.
    EXPECT_EQ(find_script_fallback_font(map, Script::Arabic), (FontFile{dir.path() / "DejaVuSans.ttf", 0}));
}

// Pairing and interface script together decide the Latin font: with Gothic it appears for a Latin
// interface but not for a Japanese one, while Mincho and LatinFirst supply it for CJK interfaces
// too. The face index shows which regional variant was taken from the shared collection.
TEST_F(RealFonts, ChooseFontsMatrix) {
    auto cjk = at("noto/NotoSansCJK-Regular.ttc");
    auto serif_cjk = at("noto/NotoSerifCJK-Regular.ttc");
    // Noto Sans Regular comes before DejaVu Sans in the Latin sans list.
    auto gothic_ja = choose_fonts(map, FontPairing::Gothic, Script::Japanese);
    EXPECT_FALSE(gothic_ja.latin_font) << "a CJK interface takes no Latin font with Gothic";
    EXPECT_EQ(gothic_ja.ui_font, (FontFile{cjk, 0}));
    EXPECT_EQ(gothic_ja.mono_font, (FontFile{at("hack/Hack-Regular.ttf"), 0}));
    EXPECT_EQ(gothic_ja.cjk_font, (FontFile{cjk, 0}));

    auto gothic_en = choose_fonts(map, FontPairing::Gothic, Script::Latin);
    EXPECT_EQ(gothic_en.latin_font, (FontFile{at("noto/NotoSans-Regular.ttf"), 0}));

    auto mincho_ja = choose_fonts(map, FontPairing::Mincho, Script::Japanese);
    EXPECT_EQ(mincho_ja.latin_font, (FontFile{at("noto/NotoSerif-Regular.ttf"), 0}));
    EXPECT_EQ(mincho_ja.ui_font, (FontFile{serif_cjk, 0}));

    auto mono_ko = choose_fonts(map, FontPairing::Mono, Script::Hangul);
    EXPECT_FALSE(mono_ko.latin_font);
    EXPECT_EQ(mono_ko.ui_font, (FontFile{cjk, 6})) << "Noto Sans Mono CJK KR";
    EXPECT_EQ(mono_ko.mono_font, (FontFile{cjk, 6}));
    // The Mono pairing changes the interface font but not this one: it is face 1, the proportional
    // Korean sans, beside face 6 for the other two.
    EXPECT_EQ(mono_ko.cjk_font, (FontFile{cjk, 1}));

    auto latin_first_zh = choose_fonts(map, FontPairing::LatinFirst, Script::HanTraditional);
    EXPECT_EQ(latin_first_zh.latin_font, (FontFile{at("noto/NotoSans-Regular.ttf"), 0}));
    EXPECT_EQ(latin_first_zh.ui_font, (FontFile{cjk, 3}));

    // For a Latin interface the Mono pairing takes its Latin font from the monospace list, hence
    // Hack and not Noto Sans.
    auto mono_en = choose_fonts(map, FontPairing::Mono, Script::Latin);
    EXPECT_EQ(mono_en.latin_font, (FontFile{at("hack/Hack-Regular.ttf"), 0}));
}

TEST(ChooseFonts, FallsBackAcrossListsAndToJapanese) {
    FontDir dir;
    dir.link("ipagp.ttf", "opentype/ipafont-gothic/ipagp.ttf");
    dir.link("DejaVuSans.ttf", "truetype/dejavu/DejaVuSans.ttf");
    std::vector<fs::path> dirs = {dir.path()};
    auto map = scan_font_dirs(dirs);
    // Korean finds no KR font, so the JP list behind it gives IPA P Gothic;
    // Mincho finds no serif CJK font, so the sans list gives it too; the
    // monospace font comes from the CJK list when no Latin one exists.
    auto chosen = choose_fonts(map, FontPairing::Mincho, Script::Hangul);
    EXPECT_EQ(chosen.ui_font, (FontFile{dir.path() / "ipagp.ttf", 0}));
    EXPECT_EQ(chosen.cjk_font, (FontFile{dir.path() / "ipagp.ttf", 0}));
    // DejaVu Sans is installed but is no serif font. Mincho leaves the Latin font empty instead of
    // borrowing from the sans list, unlike its CJK font.
    EXPECT_FALSE(chosen.latin_font);
    // The wanted key "ipag" is a prefix of the installed "ipagp", one character longer, which
    // scores 1 + 1 = 2 and is the best match here.
    EXPECT_EQ(chosen.mono_font, (FontFile{dir.path() / "ipagp.ttf", 0})) << "\"ipag\" of the CJK mono list";
    EXPECT_EQ(choose_fonts(map, FontPairing::Gothic, Script::Latin).latin_font,
              (FontFile{dir.path() / "DejaVuSans.ttf", 0}));
    // With nothing installed the choice comes back empty, so a caller has to be ready for a
    // missing interface font.
    EXPECT_FALSE(choose_fonts(InstalledFonts{}, FontPairing::Gothic, Script::Latin).ui_font);
}

}  // namespace
}  // namespace bw
