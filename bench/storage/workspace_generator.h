#pragma once
// A generated workspace for benchmarks: Markdown notes of realistic sizes with
// front matter, spread over a few folder levels. Deterministic for a seed.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace bw::bench {

struct WorkspaceShape {
    std::size_t note_count = 20000;
    uint32_t seed = 20240501;
    std::size_t top_folders = 12;   // first level below the root
    std::size_t sub_folders = 5;    // second level, per top folder
    std::size_t leaf_folders = 3;   // third level, per second-level folder
};

struct GeneratedWorkspace {
    std::filesystem::path root;
    std::vector<std::filesystem::path> files;  // every note written, in writing order
    uint64_t total_bytes = 0;
};

// The text of note `index`: front matter (title, colour, sometimes pinned,
// tags, stamps), then Markdown in English and Japanese with headings, lists,
// code and links. Sizes range from a few hundred bytes to about 100 KB, most
// between 1 and 6 KB.
std::string generate_note_text(uint32_t seed, std::size_t index);

// Writes the workspace into `root` (created when missing).
GeneratedWorkspace generate_workspace(const std::filesystem::path& root, const WorkspaceShape& shape = {});

// A generated workspace in a fresh temporary folder, removed on destruction.
class TempWorkspace {
public:
    explicit TempWorkspace(const WorkspaceShape& shape = {});
    ~TempWorkspace();
    TempWorkspace(const TempWorkspace&) = delete;
    TempWorkspace& operator=(const TempWorkspace&) = delete;
    const GeneratedWorkspace& workspace() const { return ws_; }
    const std::filesystem::path& root() const { return ws_.root; }

private:
    std::filesystem::path base_;
    GeneratedWorkspace ws_;
};

}  // namespace bw::bench
