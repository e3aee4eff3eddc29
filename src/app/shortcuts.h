#pragma once
// The keyboard shortcuts: a pure function of this frame's key presses, so the
// whole pattern table is testable without a GUI. The ImGui adapter
// (handle_shortcuts_imgui) collects the presses, calls it, and takes the
// presses it used away from every widget for the rest of the frame.
//
//   std::vector<KeyPress> presses = {{Key::S, {.ctrl = true}}};
//   std::vector<bool> taken = handle_shortcuts(app, presses);   // queues act::Save
//
// Modifiers are the Linux ones: Ctrl stands for the command key, Alt for
// Option, and a held Super key blocks a pattern as Control does on macOS.
#include <cstdint>
#include <span>
#include <vector>

#include "app/app.h"

namespace bw {

enum class Key : std::uint8_t { S, N, R, F, Comma, F1, P, E, B, I, K, L, GraveAccent, Num1, Num2, Num3, Escape };

struct Modifiers {
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
    bool super = false;
    bool operator==(const Modifiers&) const = default;
};

// One press (or auto-repeat) of a key, with the modifiers held at the time.
struct KeyPress {
    Key key = Key::Escape;
    Modifiers mods;
    bool operator==(const KeyPress&) const = default;
};

// Tests the patterns in their fixed order; each takes every matching press
// not taken yet (one or more count as one use). While a dialog is open only
// the patterns that save, reload, open a dialog, F1 and Escape are tested;
// the editing keys only while the open note's text is on screen.
// Appends the Actions to app.actions and changes app.dialog at once for F1,
// Ctrl+Alt+P and Escape.
// Returns, per press, whether a pattern took it.
std::vector<bool> handle_shortcuts(App& app, std::span<const KeyPress> presses);

// The frame's step: reads ImGui's key presses, runs handle_shortcuts and
// keeps the taken keys from the widgets for this frame. Escape goes first to
// an open popup or menu: it closes the topmost one, and only that; then to a
// field that named itself in App::escape_cancels_field and still has the
// keyboard, which cancels its typing. Needs a current ImGui context inside a
// frame.
void handle_shortcuts_imgui(App& app);

}  // namespace bw
