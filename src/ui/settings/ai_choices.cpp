#include "ui/settings/ai_choices.h"

#include <algorithm>
#include <cmath>

#include "i18n/languages.h"
#include "i18n/unicode.h"
#include "shape/display_text.h"

namespace bw {

const ModelChoice* find_model_choice(std::string_view setting, std::span<const ModelChoice> table) {
    const std::string_view id = text::trim(setting);
    for (const ModelChoice& m : table)
        if (m.id == id) return &m;
    return nullptr;
}

std::string model_closed_text(std::string_view setting, std::span<const ModelChoice> table) {
    if (const ModelChoice* m = find_model_choice(setting, table)) return std::string(tr(m->label.ja, m->label.en));
    return std::string(setting);
}

namespace {

// A setting past the table (a hand-edited file) reads as the default level,
// as the providers are sent it.
const EffortChoice& effort_choice(std::string_view effort) {
    for (const EffortChoice& e : EFFORT_CHOICES)
        if (e.stored == effort) return e;
    return EFFORT_CHOICES[1];
}

}  // namespace

std::string effort_closed_text(std::string_view effort) {
    const EffortChoice& e = effort_choice(effort);
    return std::string(tr(e.label.ja, e.label.en));
}

std::string_view effort_name(std::string_view effort) {
    const EffortChoice& e = effort_choice(effort);
    return lookup_translation(ui_language_row(), e.name.ja, e.name.en);
}

std::uint32_t max_tokens_from_slider(float value) {
    if (!std::isfinite(value)) value = MAX_TOKENS_MIN;
    const float clamped = std::clamp(value, MAX_TOKENS_MIN, MAX_TOKENS_MAX);
    const float steps = std::round((clamped - MAX_TOKENS_MIN) / MAX_TOKENS_STEP);
    const float snapped = std::min(MAX_TOKENS_MIN + steps * MAX_TOKENS_STEP, MAX_TOKENS_MAX);
    return static_cast<std::uint32_t>(snapped);
}

std::optional<KeyLine> api_key_line(std::string_view key, const char* env_name, const SystemView& sys) {
    if (!text::trim(key).empty()) return std::nullopt;
    KeyLine line;
    line.from_env = resolve_api_key("", env_name, sys).has_value();
    line.text = line.from_env
                    ? tr_fmt("✔ 環境変数 {env} を使用します", "✔ Using the {env} environment variable", {{"env", env_name}})
                    : tr_fmt("キーを入力するか、環境変数 {env} を設定してください",
                             "Enter a key or set the {env} environment variable", {{"env", env_name}});
    return line;
}

std::string setup_step_text(int n, std::string_view text, bool right_to_left) {
    const std::string number = std::to_string(n);
    if (right_to_left) return std::string(text) + " ." + number;
    return number + ". " + std::string(text);
}

}  // namespace bw
