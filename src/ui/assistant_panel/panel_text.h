#pragma once
// What the assistant panel writes and offers, decided without drawing:
// the provider line, the target's size, which caption the question field
// gets, whether Run can be pressed and what it queues.
//
//   small_label(pal, assistant_header_line(app.config));   // "Claude API · claude-… · effort: high"
//   auto size = target_size_text(target.text);              // "10 chars (~7 tokens)"
//   if (auto id = run_action_id(app.assistant)) app.actions.push_back(act::RunAssistant{*id});
#include <optional>
#include <string>
#include <string_view>

#include "app/app.h"

namespace bw {

// "{provider} · {model}" and, except for the ChatGPT subscription, " · effort: {effort}".
std::string assistant_header_line(const Config& config);

// "the top {count} search results for “{query}”": what a summary of the
// search hits sends (at most the cross-note limit of them).
std::string search_hits_target_text(std::size_t hits, std::string_view query);

// "{chars} chars (~{approx} tokens)" for the text that would be sent.
std::string target_size_text(std::string_view text);

// The selected action needs a typed question (only table actions can).
bool question_required(const AssistantState& state);

// Run is offered when a note is open or a last opened path is remembered
// (even one whose note is no longer listed: running then says why not).
bool run_enabled(const App& app);

// The id Run queues: the selected action's, none after a cross-note summary
// or a connection test until a tile is chosen.
std::optional<std::string_view> run_action_id(const AssistantState& state);

// Seconds as the running line shows them ("12"), and the statistics line.
std::string running_text(float elapsed);
std::string statistics_text(const AssistantState& state);
// "⚠ The answer ended early: {reason}" for an Incomplete run.
std::string ended_early_text(const AssistantState& state);

}  // namespace bw
