/*
 * Links a fixed list of font files into one temporary folder and scans it into the map of
 * installed fonts that the tests plan from. The first call builds the folder and later ones in the
 * same process share it. It is removed at process exit, so paths taken from it are good only until
 * then.
 */
#pragma once
// A font folder for tests: links to a fixed set of the system's fonts, so
// results don't depend on what else the machine has installed.
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

#include "fonts/discovery.h"

namespace bw::test {

inline const std::filesystem::path& test_font_dir() {
    static const std::filesystem::path dir = [] {
        namespace fs = std::filesystem;
        // The process id keeps test programs running side by side from sharing one folder.
        const fs::path d = fs::temp_directory_path() / ("bw-theme-fonts-" + std::to_string(::getpid()));
        fs::create_directories(d);
        const char* files[] = {
            "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
            "/usr/share/fonts/truetype/noto/NotoSerif-Regular.ttf",
            "/usr/share/fonts/truetype/hack/Hack-Regular.ttf",
            "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
            "/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc",
            "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf",
            "/usr/share/fonts/truetype/noto/NotoSansHebrew-Regular.ttf",
            "/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf",
            "/usr/share/fonts/truetype/noto/NotoSansBengali-Regular.ttf",
            "/usr/share/fonts/truetype/noto/NotoSansTamil-Regular.ttf",
            "/usr/share/fonts/truetype/noto/NotoSansTelugu-Regular.ttf",
            "/usr/share/fonts/truetype/noto/NotoSansThai-Regular.ttf",
            "/usr/share/fonts/truetype/noto/NotoSansMyanmar-Regular.ttf",
            "/usr/share/fonts/truetype/noto/NotoSansEthiopic-Regular.ttf",
        };
        for (const char* f : files) {
            std::error_code ec;
            fs::create_symlink(f, d / fs::path(f).filename(), ec);
        }
        // Being finished before the outer static, this object is destroyed after it, so it holds
        // its own copy of the path. remove_all deletes the links, not the fonts they point to.
        static const struct Cleanup {
            fs::path dir;
            ~Cleanup() {
                std::error_code ec;
                fs::remove_all(dir, ec);
            }
        } cleanup{d};
        return d;
    }();
    return dir;
}

inline InstalledFonts test_fonts() {
    const std::filesystem::path dirs[] = {test_font_dir()};
    return scan_font_dirs(dirs);
}

}  // namespace bw::test
