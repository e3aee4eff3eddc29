// Build tool: collects every non-ASCII character written in the program's
// sources (the Japanese interface texts, the languages' native names, the
// icons) into one UTF-8 file, so the fonts can hold them before they are
// first drawn.
//   ui_charset <output> <file listing the sources, one path a line>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>

namespace {

// Appends the code points of the valid UTF-8 sequences of `s`; anything
// invalid is skipped.
void collect(const std::string& s, std::set<char32_t>& out) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > s.size()) {
            ++i;
            continue;
        }
        char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            const auto cb = static_cast<unsigned char>(s[i + k]);
            if ((cb & 0xC0) != 0x80) ok = false;
            c = (c << 6) | (cb & 0x3F);
        }
        if (!ok) {
            ++i;
            continue;
        }
        if (c >= 0x80 && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF)) out.insert(c);
        i += static_cast<std::size_t>(len);
    }
}

void put(std::string& out, char32_t c) {
    if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    }
    out += static_cast<char>(0x80 | (c & 0x3F));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: ui_charset <output> <source list>\n";
        return 2;
    }
    std::ifstream list(argv[2]);
    std::set<char32_t> chars;
    std::string path;
    while (std::getline(list, path)) {
        if (path.empty()) continue;
        std::ifstream in(path, std::ios::binary);
        std::stringstream buf;
        buf << in.rdbuf();
        collect(buf.str(), chars);
    }
    std::string out;
    for (char32_t c : chars)
        if (c >= 0x80) put(out, c);
    std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
    file << out;
    return file ? 0 : 1;
}
