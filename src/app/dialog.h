#pragma once
// Which modal dialog is open: at most one, held in App::dialog. A screen opens
// one by storing a variant; storing another drops the open one and its edited
// payload without applying it.
//
//   app.dialog = dlg::NewFolder{folder, ""};
//   if (std::holds_alternative<dlg::None>(app.dialog)) …
//   Dialog before = app.dialog; draw(); if (app.dialog != before) … // switched
//
// Two values are equal when their variants and payloads are equal; the
// dialog switch uses that to see whether a body replaced the dialog.
#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>

namespace bw {

namespace dlg {

struct None {
    bool operator==(const None&) const = default;
};
struct Settings {
    bool operator==(const Settings&) const = default;
};
struct Rename {
    std::string title;  // being edited
    bool operator==(const Rename&) const = default;
};
struct NewFolder {
    std::filesystem::path parent;
    std::string name;  // being edited
    bool operator==(const NewFolder&) const = default;
};
struct Delete {
    std::filesystem::path path;
    std::string title;  // shown
    bool operator==(const Delete&) const = default;
};
struct Move {
    std::string folder;  // selected folder key; empty for the workspace root
    bool operator==(const Move&) const = default;
};
struct Help {
    bool operator==(const Help&) const = default;
};
struct About {
    std::uint8_t tab = 0;  // 0 licence, 1 notices
    bool operator==(const About&) const = default;
};
struct Print {
    bool operator==(const Print&) const = default;
};
struct Printers {
    bool operator==(const Printers&) const = default;
};
struct Export {  // its state lives in App::export_dialog
    bool operator==(const Export&) const = default;
};

}  // namespace dlg

using Dialog = std::variant<dlg::None, dlg::Settings, dlg::Rename, dlg::NewFolder, dlg::Delete, dlg::Move,
                            dlg::Help, dlg::About, dlg::Print, dlg::Printers, dlg::Export>;

inline bool dialog_open(const Dialog& d) { return !std::holds_alternative<dlg::None>(d); }

}  // namespace bw
