#pragma once
// The ten fixed assistant actions and the two prompt texts every run shares.
//
//   const AssistantAction* a = bw::find_assistant_action("ask");   // row 9
//   std::string system = bw::action_system_prompt(*a);   // prompt + "\n\n" + rules
//   for (const AssistantAction& row : bw::ASSISTANT_ACTIONS)
//       tile(row.icon, tr(row.label.ja, row.label.en), tr(row.description.ja, row.description.en));
//
// The prompts are Japanese Markdown and are sent as stored in every interface
// language; the rules ask the model to answer in the language of the note.
// Rows never change, so a row's `id` may be kept as a string_view anywhere.
#include <array>
#include <string>
#include <string_view>

#include "i18n/lookup.h"
#include "llm/ai_types.h"

namespace bw {

struct AssistantAction {
    std::string_view id;    // short ASCII key; also the job id of its runs
    std::string_view icon;  // drawn before the label on the panel tile
    TextPair label;
    TextPair description;   // the tile's hover text
    std::string_view prompt;
    ApplyMode apply_mode;   // the apply button recommended after a run
    bool needs_input;       // the question field must hold text
};

extern const std::string_view ORGANIZE_PROMPT, SUMMARY_PROMPT, LLM_READY_PROMPT, OUTLINE_PROMPT, TASKS_PROMPT,
    PROOFREAD_PROMPT, TAGS_PROMPT, EXPAND_PROMPT, REWRITE_PROMPT, ASK_PROMPT;
// Appended after two line feeds to every action prompt and to the cross-note one.
extern const std::string_view COMMON_OUTPUT_RULES;
// The instructions of the cross-note summary of the best search hits.
extern const std::string_view CROSS_NOTE_PROMPT;

inline constexpr std::size_t ASSISTANT_ACTION_COUNT = 10;
// In panel order.
extern const std::array<AssistantAction, ASSISTANT_ACTION_COUNT> ASSISTANT_ACTIONS;

// The row whose id equals `id` byte for byte, else null.
const AssistantAction* find_assistant_action(std::string_view id);

// The action's prompt, two line feeds, COMMON_OUTPUT_RULES.
std::string action_system_prompt(const AssistantAction& action);
// CROSS_NOTE_PROMPT, two line feeds, COMMON_OUTPUT_RULES.
std::string cross_system_prompt();

}  // namespace bw
