#pragma once
// The fixed choices of the AI connection section and the small texts it
// derives from the settings: model and effort tables, the closed texts of
// their combo boxes, the output-limit slider's stored value, the key line
// under an empty key field and the numbered setup steps.
//
//   std::string shown = model_closed_text(config.model, ANTHROPIC_MODELS);  // "Claude Opus 5 (…)"
//   config.max_tokens = max_tokens_from_slider(dragged);
//   std::optional<KeyLine> line = api_key_line(config.api_key, "ANTHROPIC_API_KEY");
//
// Every text comes back through tr / tr_fmt, in the interface language.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "i18n/lookup.h"
#include "llm/provider.h"

namespace bw {

struct ModelChoice {
    std::string_view id;  // stored; empty: the command-line tool's own default
    TextPair label;
};

inline constexpr std::array<ModelChoice, 3> ANTHROPIC_MODELS = {{
    {"claude-opus-5", TextPair{"Claude Opus 5（既定・最高品質）", "Claude Opus 5 (default, best quality)"}},
    {"claude-sonnet-5", TextPair{"Claude Sonnet 5（速度と品質のバランス）", "Claude Sonnet 5 (balanced)"}},
    {"claude-haiku-4-5", TextPair{"Claude Haiku 4.5（最速・低コスト）", "Claude Haiku 4.5 (fastest, lowest cost)"}},
}};
inline constexpr std::array<ModelChoice, 4> CLAUDE_CODE_MODELS = {{
    {"", TextPair{"Claude Code の既定", "Claude Code default"}},
    {"opus", TextPair{"Opus（最高品質）", "Opus (best quality)"}},
    {"sonnet", TextPair{"Sonnet（バランス）", "Sonnet (balanced)"}},
    {"haiku", TextPair{"Haiku（最速）", "Haiku (fastest)"}},
}};
inline constexpr std::array<ModelChoice, 3> OPENAI_MODELS = {{
    {"gpt-6-astra", TextPair{"GPT-6 Astra（最高品質）", "GPT-6 Astra (best quality)"}},
    {"gpt-5.6-terra", TextPair{"GPT-5.6 Terra（バランス）", "GPT-5.6 Terra (balanced)"}},
    {"gpt-5.6-luna", TextPair{"GPT-5.6 Luna（低コスト）", "GPT-5.6 Luna (lowest cost)"}},
}};
inline constexpr std::array<ModelChoice, 1> CODEX_MODELS = {{
    {"", TextPair{"Codex の既定", "Codex default"}},
}};

struct EffortChoice {
    std::string_view stored;  // the value the providers take
    TextPair name;            // the level alone, as the assistant panel's header shows it
    TextPair label;           // the level with what it means, as the settings list it
};
inline constexpr std::array<EffortChoice, 5> EFFORT_CHOICES = {{
    {"low", TextPair{"低", "low"}, TextPair{"低（速い）", "low (fast)"}},
    {"medium", TextPair{"中", "medium"}, TextPair{"中（標準）", "medium (standard)"}},
    {"high", TextPair{"高", "high"}, TextPair{"高（じっくり）", "high (thorough)"}},
    {"xhigh", TextPair{"超高", "xhigh"}, TextPair{"超高（さらに深く）", "xhigh (deeper)"}},
    {"max", TextPair{"最大", "max"}, TextPair{"最大（上限まで）", "max (maximum)"}},
}};

// The row whose id is the setting trimmed at both ends, if any.
const ModelChoice* find_model_choice(std::string_view setting, std::span<const ModelChoice> table);
// The translated label of that row, else the setting exactly as stored.
std::string model_closed_text(std::string_view setting, std::span<const ModelChoice> table);
// The translated label of the effort row, else the "medium" row's.
std::string effort_closed_text(std::string_view effort);
// The translated name of the effort row (else the "medium" row's), unshaped:
// a part of the assistant panel's header.
std::string_view effort_name(std::string_view effort);

inline constexpr float MAX_TOKENS_MIN = 4096.0f, MAX_TOKENS_MAX = 128000.0f, MAX_TOKENS_STEP = 1024.0f;
// A slider value snapped to its 1,024 step within 4,096–128,000, stored as
// a whole number (never negative, never past the range of 32 bits).
std::uint32_t max_tokens_from_slider(float value);

// The line under an empty key field: whether the environment variable
// supplies the key, and the text saying so. None when the field holds a key.
struct KeyLine {
    bool from_env = false;
    std::string text;
};
std::optional<KeyLine> api_key_line(std::string_view key, const char* env_name,
                                    const SystemView& sys = SystemView::current());

// "{n}. {text}", or "{text} .{n}" when the interface runs right to left.
std::string setup_step_text(int n, std::string_view text, bool right_to_left);

}  // namespace bw
