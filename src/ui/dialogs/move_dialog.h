#pragma once
// The Move dialog: every folder of the workspace as a list to pick the open
// note's destination from. Confirming queues MoveNote; the dispatcher moves
// the file (and leaves a note alone whose folder was picked).
//
//   std::vector<std::string> keys{""};  collect_folder_paths(app.tree, keys);
//   move_note_body(pal, keys, selected_key, move, cancel);
//   if (move) app.actions.push_back(act::MoveNote{move_destination(app.scanned_workspace, selected_key)});
#include <filesystem>
#include <string>
#include <vector>

#include "storage/scan.h"
#include "theme/palette.h"

namespace bw {

// Appends the key of every folder below `node` in pre-order (a folder, then
// the folders inside it), not the node's own.
void collect_folder_paths(const FolderNode& node, std::vector<std::string>& keys);

// The folder a key names: the workspace itself for the empty key.
std::filesystem::path move_destination(const std::filesystem::path& workspace, const std::string& key);

void move_note_body(const Palette& palette, const std::vector<std::string>& keys, std::string& selected, bool& move,
                    bool& cancel);

}  // namespace bw
