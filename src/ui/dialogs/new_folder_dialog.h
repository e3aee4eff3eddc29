#pragma once
// The New folder dialog: a name typed for a folder inside `parent`, and the
// creation when it is confirmed.
//
//   new_folder_body(pal, parent, name, create, cancel);      // inside the dialog window
//   if (create) create_folder_from_dialog(app, parent, name); // closes it, or keeps it for an empty name
#include <filesystem>
#include <string>
#include <string_view>

#include "app/app.h"
#include "theme/palette.h"

namespace bw {

// Numbered names end here: "{stem}-999" is the last one tested, "{stem}-1000"
// is taken as it is.
inline constexpr int LAST_FOLDER_NUMBER = 1000;

// The folder to make for `name` in `parent`: the stem of the name, else
// "{stem}-2" … "{stem}-999", the first that doesn't exist, else "{stem}-1000".
std::filesystem::path new_folder_candidate(const std::filesystem::path& parent, std::string_view name);

// A blank name keeps the dialog open ("Enter a folder name"). Otherwise the
// candidate folder is made (missing parents too) and the dialog closes with
// "Folder created", or with "Couldn't create: {e}" when the folder could not
// be made — also when the last numbered name already exists, which is
// reported as the failure it is rather than as a folder created.
void create_folder_from_dialog(App& app, const std::filesystem::path& parent, const std::string& name);

// Location, the name field (it keeps the keyboard while the dialog is open;
// Enter is Create) and the Create / Cancel row.
void new_folder_body(const Palette& palette, const std::filesystem::path& parent, std::string& name, bool& create,
                     bool& cancel);

}  // namespace bw
