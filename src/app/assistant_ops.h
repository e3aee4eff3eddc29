#pragma once
// The assistant's work on the App: starting a run on a note, on the best
// search hits or as a connection test; stopping it; applying or clearing its
// result. The dispatcher calls these for the assistant Actions; the panel
// reads assistant_target and apply_refusal to draw what it offers.
//
//   run_assistant_action(app, "summary");       // the open (or last opened) note
//   summarize_search_results(app);              // at most 12 hits
//   apply_assistant_result(app, ApplyMode::Append);
//   if (auto why = apply_refusal(app, ApplyMode::ReplaceNote)) chip_disabled(*why);
//
// Each reports through the status message, or through the assistant's error
// when the provider is not ready; none of them throws.
#include <optional>
#include <string>
#include <string_view>

#include "app/app.h"

namespace bw {

// The note an action works on: the open note with its editor text, else the
// listed note at the last opened path with its stored body. Views into the App.
struct AssistantTarget {
    std::string_view title;
    std::string_view rel_path;
    std::string_view text;
};
std::optional<AssistantTarget> assistant_target(const App& app);

void run_assistant_action(App& app, std::string_view action_id);
void summarize_search_results(App& app);
void run_connection_test(App& app);
// Stops the run (its later events are dropped) and says so.
void cancel_assistant_run(App& app);
// The open note's file is copied into .trash before the first write. An
// answer that ended early is applied only when `confirmed`; otherwise the
// slot's confirm_apply asks the panel to ask the user.
void apply_assistant_result(App& app, ApplyMode mode, bool confirmed = false);
// Stops any run and empties the result, thinking text and error; no message.
void clear_assistant_result(App& app);

// The open note's file was renamed or moved: a run made from it keeps
// belonging to it (and not to a note that later takes the old name).
void follow_moved_note(App& app, std::string_view old_rel_path, std::string_view new_rel_path);

// Why the result may not go into the open note with `mode` (Replace or
// Append): no note is open, the result was made from another note, or (for
// Replace) the answer is still streaming in. None
// when it may, and always none for NewNote. The text is for display.
std::optional<std::string> apply_refusal(const App& app, ApplyMode mode);

}  // namespace bw
