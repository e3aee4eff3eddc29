// Assistant actions. Not carried out yet: the assistant engine (src/llm)
// wires in its run, summary, cancel, connection test, apply and clear here.
#include "app/dispatch_groups.h"

namespace bw::dispatch {

// TODO(assistant): run_assistant_action.
void apply(App&, act::RunAssistant&) {}
// TODO(assistant): summarize_search_results.
void apply(App&, act::SummarizeResults&) {}
// TODO(assistant): cancel_assistant_run.
void apply(App&, act::CancelAi&) {}
// TODO(assistant): run_connection_test.
void apply(App&, act::TestConnection&) {}
// TODO(assistant): apply_assistant_result.
void apply(App&, act::ApplyResult&) {}
// TODO(assistant): clear_assistant_result.
void apply(App&, act::ClearAiResult&) {}

}  // namespace bw::dispatch
