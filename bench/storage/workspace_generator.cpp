/*
 * Writes a tree of random Markdown notes to disk for benchmarks and removes it again. Folder
 * placement comes from one generator seeded with the shape's seed, while each note's text comes
 * from its own, seeded from that seed and the note's index. A note can therefore be regenerated
 * alone, and changing the folder counts moves notes without altering their text. TempWorkspace
 * ties the tree's lifetime to an object: the constructor builds it under a unique temporary
 * directory, the destructor deletes that directory.
 */
#include "workspace_generator.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>

namespace bw::bench {

namespace fs = std::filesystem;

namespace {

constexpr const char* WORDS_EN[] = {
    "meeting", "project", "draft", "review", "budget", "travel", "recipe", "garden", "idea", "plan",
    "notes", "research", "summary", "design", "release", "client", "invoice", "schedule", "reading", "list",
    "the", "and", "of", "to", "with", "for", "about", "before", "after", "during", "quickly", "carefully",
    "server", "database", "keyboard", "window", "shader", "compiler", "library", "function", "module"};
constexpr const char* WORDS_JA[] = {
    "会議", "議事録", "予定", "買い物", "旅行", "設計", "メモ", "アイデア", "本日", "確認",
    "資料", "作業", "検討", "共有", "課題", "対応", "更新", "報告", "準備", "完了"};
// Written unquoted into a bracketed list, so an entry must not contain a comma or bracket.
constexpr const char* TAGS[] = {"work", "home", "ideas", "todo", "reading", "travel", "日記", "project-x", "urgent", "later"};
constexpr const char* COLORS[] = {"default", "coral", "peach", "sand", "mint", "sage", "fog", "storm", "dusk", "blossom", "clay", "chalk"};

// Every draw advances the one engine, so adding, removing or reordering a call changes all the
// text drawn after it. The standard distributions may also give other values under another
// standard library.
struct Gen {
    std::mt19937 rng;
    explicit Gen(uint32_t seed) : rng(seed) {}
    // Gives 0 to n - 1; n must be at least 1, since n - 1 wraps around at zero.
    std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); }
    bool chance(double p) { return std::bernoulli_distribution(p)(rng); }

    std::string sentence(bool japanese) {
        std::string s;
        std::size_t words = 6 + pick(14);
        for (std::size_t i = 0; i < words; ++i) {
            if (japanese) {
                s += WORDS_JA[pick(std::size(WORDS_JA))];
                if (chance(0.3)) s += "の";
            } else {
                if (i) s += ' ';
                std::string w = WORDS_EN[pick(std::size(WORDS_EN))];
                // Works because every English word starts with a lower-case ASCII letter: 'g' -
                // 'a' + 'A' is 'G'.
                if (i == 0) w[0] = static_cast<char>(w[0] - 'a' + 'A');
                s += w;
            }
        }
        s += japanese ? "。" : ".";
        return s;
    }

    // Body length in bytes: mostly 1–6 KB, a tail of larger notes.
    std::size_t body_target() {
        double r = std::uniform_real_distribution<double>(0, 1)(rng);
        // The limits are cumulative: 10% of notes get 200–999 bytes, 75% 1000–5999, 13% 6000–29999
        // and 2% 30000–99999.
        if (r < 0.10) return 200 + pick(800);
        if (r < 0.85) return 1000 + pick(5000);
        if (r < 0.98) return 6000 + pick(24000);
        return 30000 + pick(70000);
    }
};

}  // namespace

std::string generate_note_text(uint32_t seed, std::size_t index) {
    // The multiplier is odd, so after truncation to 32 bits, indices below 2^32 still give
    // distinct seeds.
    Gen g(seed ^ static_cast<uint32_t>(index * 2654435761u));
    bool japanese = g.chance(0.35);
    std::string title = japanese ? std::string(WORDS_JA[g.pick(std::size(WORDS_JA))]) + "の" + WORDS_JA[g.pick(std::size(WORDS_JA))]
                                 : std::string("Note about ") + WORDS_EN[g.pick(std::size(WORDS_EN))];
    title += " " + std::to_string(index);
    std::string text;
    // One note in ten has no front matter, so readers meet both forms.
    if (g.chance(0.9)) {
        text += "---\ntitle: " + title + "\ncolor: " + COLORS[g.pick(std::size(COLORS))] + "\n";
        if (g.chance(0.05)) text += "pinned: true\n";
        // Zero to three tags; at zero the key is left out, and the same tag may be drawn twice.
        std::size_t tags = g.pick(4);
        if (tags) {
            text += "tags: [";
            for (std::size_t i = 0; i < tags; ++i) text += (i ? ", " : "") + std::string(TAGS[g.pick(std::size(TAGS))]);
            text += "]\n";
        }
        char stamp[32];
        // Days stop at 28 so that the date exists in every month.
        std::snprintf(stamp, sizeof stamp, "2024-%02zu-%02zu %02zu:%02zu:00", 1 + g.pick(12), 1 + g.pick(28), g.pick(24), g.pick(60));
        text += std::string("created: ") + stamp + "\nupdated: " + stamp + "\n";
        if (g.chance(0.1)) text += "source: imported\n";
        text += "---\n\n";
    }
    text += "# " + title + "\n\n";
    // Counted from the end of the heading, so front matter doesn't eat into the body. Whole blocks
    // are appended, so the text ends at or somewhat past the target.
    std::size_t target = text.size() + g.body_target();
    while (text.size() < target) {
        // Values 3 to 5 fall to the default, making about half the blocks paragraphs.
        switch (g.pick(6)) {
            case 0: text += "## " + g.sentence(japanese) + "\n\n"; break;
            case 1:
                for (std::size_t i = 0, n = 2 + g.pick(4); i < n; ++i)
                    text += (g.chance(0.3) ? "- [ ] " : "- ") + g.sentence(japanese) + "\n";
                text += "\n";
                break;
            case 2: text += "```cpp\nint main() { return " + std::to_string(g.pick(100)) + "; }\n```\n\n"; break;
            default: {
                std::string para;
                for (std::size_t i = 0, n = 2 + g.pick(5); i < n; ++i) para += g.sentence(japanese) + " ";
                if (g.chance(0.2)) para += "[link](https://example.org/" + std::to_string(g.pick(1000)) + ") ";
                text += para + "\n\n";
            }
        }
    }
    return text;
}

GeneratedWorkspace generate_workspace(const fs::path& root, const WorkspaceShape& shape) {
    GeneratedWorkspace ws;
    ws.root = root;
    // The root is a candidate too. With 2 top, 3 sub and 4 leaf folders the list holds 1 + 2 + 6 +
    // 24 = 33 entries.
    std::vector<fs::path> folders = {root};
    for (std::size_t a = 0; a < shape.top_folders; ++a) {
        fs::path top = root / ("Area " + std::to_string(a));
        folders.push_back(top);
        for (std::size_t b = 0; b < shape.sub_folders; ++b) {
            fs::path sub = top / ("topic-" + std::to_string(b));
            folders.push_back(sub);
            for (std::size_t c = 0; c < shape.leaf_folders; ++c) folders.push_back(sub / ("日誌 " + std::to_string(c)));
        }
    }
    // All folders must exist before the notes are written, as opening an output file doesn't
    // create its parents.
    for (const auto& f : folders) fs::create_directories(f);
    Gen g(shape.seed);
    ws.files.reserve(shape.note_count);
    for (std::size_t i = 0; i < shape.note_count; ++i) {
        const fs::path& folder = folders[g.pick(folders.size())];
        fs::path file = folder / ("note-" + std::to_string(i) + ".md");
        std::string text = generate_note_text(shape.seed, i);
        std::ofstream out(file, std::ios::binary);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        ws.total_bytes += text.size();
        ws.files.push_back(std::move(file));
    }
    return ws;
}

TempWorkspace::TempWorkspace(const WorkspaceShape& shape) {
    std::string tmpl = (fs::temp_directory_path() / "bw-bench-ws-XXXXXX").string();
    // mkdtemp overwrites the six X's in place, so it needs a writable string, and tmpl holds the
    // real path only afterwards.
    if (!mkdtemp(tmpl.data())) std::abort();
    base_ = tmpl;
    ws_ = generate_workspace(base_ / "workspace", shape);
}

TempWorkspace::~TempWorkspace() {
    std::error_code ec;
    // The error_code overload doesn't throw on a failed removal; an exception leaving a destructor
    // would end the program.
    fs::remove_all(base_, ec);
}

}  // namespace bw::bench
