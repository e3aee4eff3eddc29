#pragma once
// The dispatcher: performs queued Actions on the App, in queue order, at the
// end of each frame.
//
//   app.actions.push_back(act::SetQuery{"tag:work"});
//   app.actions.push_back(act::OpenNote{0});
//   run_action_queue(app);   // both applied; anything they queue waits a frame
//
// One entry point over every variant; the variants are carried out by the
// file of their group (actions_notes.cpp, actions_view.cpp,
// actions_assistant.cpp, actions_print.cpp).
#include "app/action.h"
#include "app/app.h"

namespace bw {

void apply_action(App& app, Action action);

// Takes the whole queue out of the App and applies it. Actions queued while
// it runs stay in the App's (new) queue for the next frame.
void run_action_queue(App& app);

}  // namespace bw
