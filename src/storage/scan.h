#pragma once
// The workspace scan: every Markdown note below the workspace folder, the
// tree of visible folders with note counts, and the cheap change signature.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "storage/note.h"

namespace bw {

inline constexpr std::size_t MAX_NOTES = 20000;
inline constexpr std::array<std::string_view, 4> MARKDOWN_EXTENSIONS = {"md", "mkd", "mdown", "markdown"};
inline constexpr std::array<std::string_view, 30> SKIPPED_DIR_NAMES = {
    ".git", ".hg", ".svn", ".trash", ".obsidian", ".idea", ".vscode", "node_modules", "bower_components",
    "vendor", "target", "build", "dist", "out", ".next", ".nuxt", ".gradle", "Pods", "__pycache__",
    "site-packages", ".venv", "venv", "myenv", ".tox", ".mypy_cache", ".pytest_cache", ".ruff_cache",
    "__pypackages__", ".cache", ".terraform"};
inline constexpr std::array<std::string_view, 4> SKIPPED_DIR_SUFFIXES = {".dist-info", ".egg-info", ".app", ".framework"};
inline constexpr std::string_view SKIPPED_DIR_MARKER = "pyvenv.cfg";

struct FolderNode {
    std::string name;                  // final name (lossy UTF-8); the path's text for a root without one
    std::filesystem::path path;
    std::string key;                   // relative_key(workspace root, path); "" for the root
    std::vector<FolderNode> children;  // visible subfolders in folder order
    std::size_t direct_count = 0;      // notes directly in this folder
    std::size_t total_count = 0;       // notes in this folder and below
};

struct WorkspaceSignature {
    uint64_t file_count = 0;    // Markdown files found, at most MAX_NOTES + 1
    uint64_t newest_secs = 0;   // newest mtime in whole seconds since 1970 (0 when none)
    bool operator==(const WorkspaceSignature&) const = default;
};

struct WorkspaceScan {
    FolderNode root;
    std::vector<Note> notes;    // note order
    std::size_t unreadable = 0; // walk errors plus notes whose reading failed
    bool truncated = false;     // a Markdown file was met after MAX_NOTES notes
    // What workspace_signature gives, taken by the same walk with each file's
    // time read before the file itself: a file changed after it was read
    // shows as a change at the next check. (A second walk after the scan
    // would already include such a change and hide it.)
    WorkspaceSignature signature;
};

WorkspaceScan scan_workspace(const std::filesystem::path& root, const std::vector<std::string>& ignore_dirs);
WorkspaceSignature workspace_signature(const std::filesystem::path& root, const std::vector<std::string>& ignore_dirs);

// Folder skip rules: dot names, SKIPPED_DIR_NAMES, the suffixes, the ignore
// list (trimmed, ASCII case-insensitive), a regular "pyvenv.cfg" inside.
bool should_skip_dir(std::string_view name, const std::filesystem::path& path, const std::vector<std::string>& ignore_dirs);
bool is_markdown_file(const std::filesystem::path& path);

FolderNode new_folder_node(const std::filesystem::path& path);
// Fills `node` with the visible subfolders of `folder`, recursively.
void build_folder_tree(const std::filesystem::path& root, const std::filesystem::path& folder, FolderNode& node,
                       const std::vector<std::string>& ignore_dirs);
// Names of the listed entries of `folder` that are folders (links not
// followed) and not skipped, in listing order; listing failures give none.
std::vector<std::string> visible_subfolders(const std::filesystem::path& folder, const std::vector<std::string>& ignore_dirs);
// Sets direct_count and total_count through the tree; returns the node's total.
std::size_t count_folder_notes(FolderNode& node, const std::vector<Note>& notes);

}  // namespace bw
