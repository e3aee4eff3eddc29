// Driver for fuzz_markdown where libFuzzer is not available: runs each file
// named on the command line, or with none, a fixed series of mutated seeds.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

// Declared by hand, so signature and C linkage must match the definition being linked.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
    auto run = [](const std::string& s) {
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
    };
    if (argc > 1) {
        for (int i = 1; i < argc; ++i) {
            std::ifstream in(argv[i], std::ios::binary);
            run(std::string(std::istreambuf_iterator<char>(in), {}));
        }
        return 0;
    }
    const std::vector<std::string> seeds = {"# h\n- [ ] a\n1. b\n> q\n```\nc\n```\n| a | b |\n|---|:-:|\n| 1 | 2 |\n",
                                            "**a** *b* ~~c~~ ==d== `e` [f](g) ![h](i) <https://j.k> http://l.mn",
                                            "---\nk: v\n---\n日本語 **強調** العربية\n"};
    // The constant seed makes a failing input come back on the next run of the same build.
    std::mt19937 rng(1);
    // Edits draw single bytes, so the three bytes of あ and the lone 0xff mostly land as malformed
    // UTF-8 and exercise the repair check.
    const std::string alphabet = "#*_~=`[]()!<>|-+:. \n\t\\xh/p\xe3\x81\x82\xff";
    for (int iteration = 0; iteration < 20000; ++iteration) {
        std::string s = seeds[rng() % seeds.size()];
        for (int edits = 1 + rng() % 8; edits > 0; --edits) {
            // An empty string would mean modulo by zero; position 0 is still valid for the insert.
            // An erase running past the end is clipped: at 4 of 5 bytes, a count of 4 removes one.
            std::size_t at = s.empty() ? 0 : rng() % s.size();
            if (rng() % 2)
                s.insert(at, 1 + rng() % 4, alphabet[rng() % alphabet.size()]);
            else if (!s.empty())
                s.erase(at, 1 + rng() % 4);
        }
        run(s);
    }
    // Reached only if no input made the target abort.
    std::puts("fuzz_markdown: 20000 inputs passed");
    return 0;
}
