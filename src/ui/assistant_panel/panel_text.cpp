/*
 * Turns settings, run state and search figures into the captions the panel draws, and answers
 * whether Run is offered and what it queues. The functions keep no state, so the panel can call
 * them again each frame and a changed setting or language shows at once. Questions about the
 * selected action go through find_assistant_action, where an unknown id counts as no action.
 */
#include "ui/assistant_panel/panel_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "i18n/unicode.h"
#include "llm/actions/assistant_actions.h"
#include "llm/actions/prompts.h"
#include "shape/display_text.h"
#include "ui/settings/ai_choices.h"
#include "ui/widgets/count_texts.h"

namespace bw {

namespace {

std::string_view provider_name(Provider p) {
    switch (p) {
    case Provider::AnthropicApi: return "Claude API";
    case Provider::ClaudeSubscription: return tr("Claude（サブスク）", "Claude (subscription)");
    case Provider::OpenAiApi: return "OpenAI API";
    case Provider::ChatGptSubscription: return tr("ChatGPT（サブスク）", "ChatGPT (subscription)");
    }
    // Reached only by a value outside the enum, which gets an empty name.
    return "";
}

// Each provider has its own model setting. The result refers into the Config, so it must not
// outlive it.
const std::string& model_setting(const Config& c) {
    switch (c.provider) {
    case Provider::AnthropicApi: return c.model;
    case Provider::ClaudeSubscription: return c.claude_cli_model;
    case Provider::OpenAiApi: return c.openai_model;
    case Provider::ChatGptSubscription: return c.codex_model;
    }
    return c.model;
}

// snprintf cuts a result longer than 47 characters instead of writing past the buffer. 12.34 with
// one decimal gives "12.3".
std::string fixed_decimals(double value, int decimals) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    return buf;
}

}  // namespace

std::string assistant_header_line(const Config& config) {
    // Trimmed, so a model name of only spaces counts as unset and shows the default caption.
    const std::string_view model = text::trim(model_setting(config));
    std::string line(provider_name(config.provider));
    line += " · ";
    line += model.empty() ? tr("既定のモデル", "default model") : model;
    if (config.provider != Provider::ChatGptSubscription) {
        line += " · ";
        line += tr_fmt("思考の深さ: {effort}", "effort: {effort}", {{"effort", std::string(effort_name(config.effort))}});
    }
    return line;
}

std::string target_size_text(std::string_view text) {
    // Characters, not bytes, so Japanese text isn't counted several times over.
    const std::size_t chars = text::char_count(text);
    return chars_and_tokens_text(chars, estimate_tokens(chars));
}

std::string search_hits_target_text(std::size_t hits, std::string_view query) {
    // More hits than CROSS_NOTE_LIMIT show the limit itself. The count also picks the singular or
    // plural text, which differ only in English.
    return tr_count("count", std::min(hits, CROSS_NOTE_LIMIT),
                    TextPair{"検索結果の上位 {count} 件（“{query}”）", "the top {count} search result for “{query}”"},
                    TextPair{"検索結果の上位 {count} 件（“{query}”）", "the top {count} search results for “{query}”"},
                    {{"query", std::string(query)}});
}

bool question_required(const AssistantState& state) {
    const AssistantAction* a = find_assistant_action(state.action_id);
    return a && a->needs_input;
}

bool run_enabled(const App& app) { return app.current_note.has_value() || app.last_opened_path.has_value(); }

std::optional<std::string_view> run_action_id(const AssistantState& state) {
    // Returns the table's own id rather than a view of state.action_id, which a tile click may
    // overwrite.
    if (const AssistantAction* a = find_assistant_action(state.action_id)) return a->id;
    return std::nullopt;
}

std::string running_text(float elapsed) {
    // Rounded to whole seconds: 12.6 shows as 13.
    return tr_fmt("実行中… {secs}s", "Running… {secs}s", {{"secs", fixed_decimals(elapsed, 0)}});
}

std::string statistics_text(const AssistantState& state) {
    // For example "✔ 3.2s / in 1200 · out 340 tok", the same in both languages.
    return "✔ " + fixed_decimals(state.elapsed, 1) + "s / in " + std::to_string(state.usage.input_tokens) +
           " · out " + std::to_string(state.usage.output_tokens) + " tok";
}

std::string ended_early_text(const AssistantState& state) {
    return tr_fmt("⚠ 回答が途中で終わりました: {reason}", "⚠ The answer ended early: {reason}",
                  {{"reason", state.ended_early}});
}

}  // namespace bw
