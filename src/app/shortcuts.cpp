#include "app/shortcuts.h"

#include <optional>

#include "app/note_lifecycle.h"
#include "app/note_over_results.h"

namespace bw {

namespace {

struct Pattern {
    Key key;
    bool command = false;  // Ctrl must be held
    bool shift = false;    // must be held when named; ignored otherwise
    bool alt = false;
};

bool matches(const Pattern& p, const KeyPress& k) {
    if (k.key != p.key || k.mods.super) return false;
    if (!p.command) return !k.mods.ctrl;
    return k.mods.ctrl && (!p.shift || k.mods.shift) && (!p.alt || k.mods.alt);
}

class Matcher {
public:
    Matcher(std::span<const KeyPress> presses) : presses_(presses), taken_(presses.size(), false) {}

    // Takes every matching press not taken yet; true when there was one.
    bool take(const Pattern& p) {
        bool any = false;
        for (std::size_t i = 0; i < presses_.size(); ++i) {
            if (taken_[i] || !matches(p, presses_[i])) continue;
            taken_[i] = true;
            any = true;
        }
        return any;
    }
    std::vector<bool> taken() && { return std::move(taken_); }

private:
    std::span<const KeyPress> presses_;
    std::vector<bool> taken_;
};

Pattern cmd(Key k, bool shift = false, bool alt = false) { return {k, true, shift, alt}; }

void escape_chain(App& app) {
    if (dialog_open(app.dialog)) app.dialog = dlg::None{};
    else if (note_covers_results(app)) app.actions.push_back(act::ShowNoteView{false});  // back to the results
    else if (!app.query.empty()) app.actions.push_back(act::SetQuery{""});
    else if (app.note_view_shown) app.actions.push_back(act::ShowNoteView{false});
}

}  // namespace

std::vector<bool> handle_shortcuts(App& app, std::span<const KeyPress> presses) {
    Matcher m(presses);
    const bool note_open = app.current_note.has_value();
    // A modal dialog has the keyboard: what would edit the note behind it,
    // switch the view or pull the focus out of it is left to the dialog.
    const bool no_dialog = !dialog_open(app.dialog);
    auto& q = app.actions;

    // Tested (and taken) with or without a note, so Ctrl+Shift+S never falls
    // through to Ctrl+S; only the effect needs the note.
    if (m.take(cmd(Key::S, true)) && note_open) q.push_back(act::OpenExport{});
    if (m.take(cmd(Key::S))) q.push_back(act::Save{});
    if (no_dialog && m.take(cmd(Key::N))) q.push_back(act::NewNote{current_folder(app)});
    if (m.take(cmd(Key::R))) q.push_back(act::Reload{});
    if (no_dialog && m.take(cmd(Key::F))) q.push_back(act::FocusSearch{});
    if (m.take(cmd(Key::Comma))) q.push_back(act::OpenSettings{});
    if (m.take({Key::F1})) app.dialog = dlg::Help{};
    if (m.take(cmd(Key::P, false, true)) && note_open) app.dialog = dlg::Print{};
    if (no_dialog) {
        if (m.take(cmd(Key::P, true))) q.push_back(act::SetPane{Pane::Split});
        if (m.take(cmd(Key::P))) q.push_back(act::SetPane{app.pane == Pane::Preview ? Pane::Split : Pane::Preview});
        if (m.take(cmd(Key::E))) q.push_back(act::SetPane{Pane::Edit});
    }
    // Editing keys act only on a note whose text is on screen: over the grid,
    // the results or a dialog they would change a note the user can't see.
    // Then these presses stay with the widgets (the search field).
    if (note_text_on_screen(app) && no_dialog) {
        struct Format {
            Pattern pattern;
            EditorCommand command;
            std::uint8_t level;
        };
        const Format formats[] = {
            {cmd(Key::B), EditorCommand::Bold, 0},
            {cmd(Key::I), EditorCommand::Italic, 0},
            {cmd(Key::K), EditorCommand::Link, 0},
            {cmd(Key::L, true), EditorCommand::TaskList, 0},
            {cmd(Key::L), EditorCommand::BulletList, 0},
            {cmd(Key::GraveAccent), EditorCommand::InlineCode, 0},
            {cmd(Key::Num1), EditorCommand::Heading, 1},
            {cmd(Key::Num2), EditorCommand::Heading, 2},
            {cmd(Key::Num3), EditorCommand::Heading, 3},
        };
        for (const Format& f : formats)
            if (m.take(f.pattern)) q.push_back(act::FormatText{f.command, f.level});
    }
    if (m.take({Key::Escape})) escape_chain(app);
    return std::move(m).taken();
}

}  // namespace bw
