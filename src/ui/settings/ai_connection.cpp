#include "ui/settings/ai_connection.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>

#include "fonts/install/font_bank.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "shape/display_text.h"
#include "ui/dialogs/dialog_parts.h"
#include "ui/settings/ai_choices.h"
#include "ui/settings/form_parts.h"
#include "ui/widgets/kit.h"
#include "ui/widgets/rich_text.h"
#include "ui/widgets/screen_layout.h"

namespace bw {

namespace {

struct ProviderCard {
    Provider provider;
    TextPair name, description;
};

const ProviderCard CARDS[] = {
    {Provider::AnthropicApi,
     TextPair{"Claude API（API キー）", "Claude API (API key)"},
     TextPair{"Anthropic Console で発行した API キーを使います。使った分だけ課金されます。",
      "Uses an API key from the Anthropic Console. Billed per use."}},
    {Provider::ClaudeSubscription,
     TextPair{"Claude サブスクリプション（Pro / Max）", "Claude subscription (Pro / Max)"},
     TextPair{"公式の Claude Code を起動して、Claude のサブスクリプションの範囲で使います。API キーは不要です。"
      "先にターミナルで `claude` を起動してログインしてください。",
      "Runs the official Claude Code CLI and uses your Claude subscription. No API key needed. Run `claude` in a "
      "terminal once to sign in."}},
    {Provider::OpenAiApi,
     TextPair{"OpenAI API（API キー）", "OpenAI API (API key)"},
     TextPair{"OpenAI Platform で発行した API キーを使います。使った分だけ課金されます。",
      "Uses an API key from the OpenAI Platform. Billed per use."}},
    {Provider::ChatGptSubscription,
     TextPair{"ChatGPT サブスクリプション（Plus / Pro）", "ChatGPT subscription (Plus / Pro)"},
     TextPair{"公式の Codex CLI を起動して、ChatGPT のサブスクリプションの範囲で使います。API キーは不要です。"
      "先にターミナルで `codex login` を実行し、ChatGPT アカウントでサインインしてください。",
      "Runs the official Codex CLI and uses your ChatGPT subscription. No API key needed. Run `codex login` in a "
      "terminal once and sign in with ChatGPT."}},
};

constexpr TextPair TEST_STEP = TextPair{"下の「接続テスト」を押す", "Press “Test connection” below"};
constexpr TextPair CLAUDE_STEPS[] = {
    TextPair{"Claude Code をインストールする（https://docs.anthropic.com/en/docs/claude-code）",
     "Install Claude Code (https://docs.anthropic.com/en/docs/claude-code)"},
    TextPair{"ターミナルで `claude` を一度起動し、Claude のアカウント（Pro / Max）でログインする",
     "Run `claude` in a terminal once and sign in with your Claude (Pro / Max) account"},
    TEST_STEP,
};
constexpr TextPair CODEX_STEPS[] = {
    TextPair{"Codex CLI をインストールする（例: `npm install -g @openai/codex`）",
     "Install the Codex CLI (e.g. `npm install -g @openai/codex`)"},
    TextPair{"ターミナルで `codex login` を実行し、ChatGPT のアカウント（Plus / Pro）でサインインする",
     "Run `codex login` in a terminal and sign in with your ChatGPT (Plus / Pro) account"},
    TEST_STEP,
};

ImU32 text_color() { return ImGui::GetColorU32(ImGuiCol_Text); }

// The slim fields of this section: inner margin 4 across, 2 up and down.
constexpr float SLIM_PAD_X = 4.0f, SLIM_PAD_Y = 2.0f;
FieldOptions slim_field(float width) {
    FieldOptions field;
    field.width = width;
    field.pad_x = SLIM_PAD_X;
    field.pad_y = SLIM_PAD_Y;
    return field;
}

// A caption before a widget on the same row, centred on the widget's frame:
// the style's frame height for combos and sliders, a slimmer one for the
// fields drawn with their own inner margin `pad_y`.
void row_caption(std::string_view text, float pad_y = -1.0f) {
    const float frame_h = pad_y < 0 ? ImGui::GetFrameHeight() : ImGui::GetFontSize() + pad_y * 2.0f;
    const ImVec2 pos = ImGui::GetCursorScreenPos();
    const ImVec2 size = label_size(text, 12.0f);
    draw_label(text, {pos.x, pos.y + (frame_h - size.y) * 0.5f}, 12.0f, text_color());
    ImGui::Dummy({size.x, frame_h});
    ImGui::SameLine();
}

void provider_card(Config& config, std::vector<Action>& actions, const Palette& pal, const ProviderCard& card) {
    const bool chosen = config.provider == card.provider;
    const float width = ImGui::GetContentRegionAvail().x;
    ImGui::PushID(static_cast<int>(card.provider));
    const ImVec2 start = ImGui::GetCursorScreenPos();
    ImRect rect;
    {
        BoxStyle box;
        box.fill = im_color(chosen ? pal.accent_soft : pal.subtle);
        box.border = chosen ? 1.0f : 0.0f;
        box.border_color = im_color(pal.accent);
        box.rounding = 8.0f;
        box.margin = {10, 7, 10, 7};
        box.content_width = width - 20.0f;
        FramedBox frame(box);
        const std::string caption = std::string(chosen ? "●" : "○") + "  " + std::string(tr(card.name.ja, card.name.en));
        wrapping_label(caption, text_color(), 12.5f);
        rtl_aware_label(tr(card.description.ja, card.description.en), pal.muted, 11.0f);
        rect = frame.finish();
    }
    // The whole card is one button, laid over what was drawn.
    const ImVec2 after = ImGui::GetCursorScreenPos();
    ImGui::SetCursorScreenPos(start);
    const std::string label = std::string(tr(card.name.ja, card.name.en)) + "###bw-provider-card";
    const bool clicked = ImGui::InvisibleButton(label.c_str(), rect.GetSize());
    if (ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    ImGui::SetCursorScreenPos(after);
    ImGui::Dummy({0, 0});
    if (clicked && !chosen) {
        config.provider = card.provider;
        actions.push_back(act::SetProvider{card.provider});
    }
    ImGui::PopID();
}

void api_key_row(const Palette& pal, std::string& key, const char* env_name, std::string_view prefix) {
    row_caption(tr("API キー", "API key"), SLIM_PAD_Y);
    FieldOptions field = slim_field(360.0f);
    field.password = true;
    settings_field(std::string("###bw-api-key-") + env_name, std::string(prefix) + "…", key, field);
    if (auto line = api_key_line(key, env_name))
        wrapping_label(line->text, im_color(line->from_env ? pal.muted : pal.warn), 11.0f);
    muted_note(pal, tr("キーはこの端末の設定ファイルにだけ保存されます（Unix ではパーミッション 600）。",
                       "Keys are stored only in this device's settings file (mode 600 on Unix)."));
}

void model_picker(const char* id, std::string& setting, std::span<const ModelChoice> table, bool free_id) {
    row_caption(tr("モデル", "Model"));
    const std::string closed = model_closed_text(setting, table);
    // As wide as the chosen model's name (up to the form's width), so it
    // is never cut; the ID field follows on the same line only with room.
    const float avail = ImGui::GetContentRegionAvail().x;
    const float needed = ImGui::CalcTextSize(closed.c_str()).x + ImGui::GetFrameHeight() +
                         ImGui::GetStyle().FramePadding.x * 2.0f + 4.0f;
    const float combo_w = std::min(avail, std::max(260.0f, needed));
    ImGui::SetNextItemWidth(combo_w);
    const ModelChoice* current = find_model_choice(setting, table);
    if (begin_settings_combo((std::string("##") + id).c_str(), closed.c_str())) {
        for (const ModelChoice& m : table) {
            const std::string label = std::string(tr(m.label.ja, m.label.en)) + "###" + std::string(m.id.empty() ? "default" : m.id);
            if (ImGui::Selectable(label.c_str(), current == &m)) setting = std::string(m.id);
        }
        ImGui::EndCombo();
    }
    if (free_id) {
        if (combo_w + ImGui::GetStyle().ItemSpacing.x + 150.0f <= avail) ImGui::SameLine();
        settings_field(std::string("###") + id + "-id", tr("モデル名を直接入力", "or type a model ID"), setting,
                       slim_field(150.0f));
    }
}

void cli_provider_rows(const Palette& pal, std::string& path, std::string_view program) {
    row_caption(tr("実行ファイル", "Executable"), SLIM_PAD_Y);
    settings_field(std::string("###bw-cli-") + std::string(program),
                   tr_fmt("空欄なら `{name}` を自動で探します", "Leave empty to find `{name}` automatically",
                          {{"name", std::string(program)}}),
                   path, slim_field(320.0f));
    muted_note(pal, tr("ログイン情報は CLI が管理します。このアプリは読み取りも保存もしません。",
                       "Sign-in is handled by the CLI. This app never reads or stores your credentials."));
}

void first_time_setup_box(const Palette& pal, std::span<const TextPair> steps) {
    vspace(4.0f);
    BoxStyle box;
    box.fill = im_color(pal.code_bg);
    box.rounding = 6.0f;
    box.margin = {10, 7, 10, 7};
    box.content_width = ImGui::GetContentRegionAvail().x - 20.0f;
    FramedBox frame(box);
    wrapping_label(tr("はじめに", "First-time setup"), im_color(pal.muted), 11.0f);
    const bool rtl = ui_is_right_to_left();
    int n = 1;
    for (const TextPair& step : steps) rtl_aware_label(setup_step_text(n++, tr(step.ja, step.en), rtl), pal.text, 11.5f);
}

void openai_advanced_section(const Palette& pal, std::string& base_url) {
    std::optional<FontScope> header_font(std::in_place, FontFamily::Proportional, 11.5f);
    const std::string header = std::string(tr("詳細設定", "Advanced")) + "###bw-openai-advanced";
    const bool open = ImGui::CollapsingHeader(header.c_str());
    header_font.reset();
    if (!open) return;
    row_caption(tr("API の URL", "API base URL"), SLIM_PAD_Y);
    settings_field("###bw-openai-base-url", DEFAULT_OPENAI_BASE_URL, base_url, slim_field(320.0f));
    muted_note(pal, tr("OpenAI 互換のゲートウェイを使うときだけ変更します。", "Change only when using an OpenAI-compatible gateway."));
}

void connection_status_row(Config& config, std::vector<Action>& actions, const Palette& pal) {
    const ProviderStatus status = provider_status(config);
    const std::string line = std::string(status.ready ? "✔ " : "⚠ ") + status.text;
    const std::string button = std::string(tr("接続テスト", "Test connection")) + "###bw-test-connection";
    const float button_w = ImGui::CalcTextSize(button.c_str(), nullptr, true).x + ImGui::GetStyle().FramePadding.x * 2;
    const float avail = ImGui::GetContentRegionAvail().x;
    const float spacing = ImGui::GetStyle().ItemSpacing.x;

    const ImVec2 start = ImGui::GetCursorScreenPos();
    const float row_h = ImGui::GetFrameHeight();
    // The readiness line keeps to the room left of the button, wrapping when long.
    ImGui::BeginGroup();
    {
        ContentRight narrow(start.x + avail - button_w - spacing);
        wrapping_label(line, im_color(status.ready ? pal.muted : pal.warn), 11.5f);
    }
    ImGui::EndGroup();
    const ImVec2 after = ImGui::GetCursorScreenPos();
    ImGui::SetCursorScreenPos({start.x + avail - button_w, start.y});
    if (ImGui::Button(button.c_str())) {
        (void)save_config(config);  // the test runs with the values in memory either way
        actions.push_back(act::TestConnection{});
    }
    item_hover_text(tr("短い問い合わせを 1 回だけ送って、応答が返るか確かめます",
                       "Sends one tiny request to check that a reply comes back"));
    ImGui::SetCursorScreenPos({start.x, std::max(after.y, start.y + row_h + ImGui::GetStyle().ItemSpacing.y)});
    ImGui::Dummy({0, 0});
}

void effort_picker(const Palette& pal, std::string& effort) {
    row_caption(tr("思考の深さ", "Effort"));
    ImGui::SetNextItemWidth(200.0f);
    const std::string closed = effort_closed_text(effort);
    if (begin_settings_combo("##bw-effort", closed.c_str())) {
        for (const EffortChoice& e : EFFORT_CHOICES) {
            const std::string label = std::string(tr(e.label.ja, e.label.en)) + "###" + std::string(e.stored);
            if (ImGui::Selectable(label.c_str(), e.stored == effort)) effort = std::string(e.stored);
        }
        ImGui::EndCombo();
    }
    muted_note(pal, tr("深いほど品質は上がり、時間と費用も増えます", "Higher effort improves quality but takes more time and cost"));
}

void max_tokens_slider(std::uint32_t& max_tokens) {
    row_caption(tr("出力の上限トークン", "Max output tokens"));
    float value = static_cast<float>(max_tokens);
    ImGui::SetNextItemWidth(260.0f);
    if (ImGui::SliderFloat("##bw-max-tokens", &value, MAX_TOKENS_MIN, MAX_TOKENS_MAX, "%.0f"))
        max_tokens = max_tokens_from_slider(value);
}

}  // namespace

void ai_connection_section(Config& config, std::vector<Action>& actions, const Palette& palette) {
    section_break(14.0f, 10.0f);
    section_heading(tr("AI 接続", "AI connection"));
    muted_note(palette, tr("ノートの整理・編集に使う AI を選びます。API キーでも、お使いのサブスクリプションでも使えます。",
                           "Choose the AI used to organize and edit notes — with an API key or your existing "
                           "subscription."));
    vspace(6.0f);
    for (const ProviderCard& card : CARDS) {
        provider_card(config, actions, palette, card);
        vspace(4.0f);
    }
    vspace(6.0f);
    switch (config.provider) {
        case Provider::AnthropicApi:
            api_key_row(palette, config.api_key, "ANTHROPIC_API_KEY", "sk-ant-");
            model_picker("bw-model-anthropic", config.model, ANTHROPIC_MODELS, true);
            break;
        case Provider::ClaudeSubscription:
            cli_provider_rows(palette, config.claude_cli, "claude");
            model_picker("bw-model-claude-code", config.claude_cli_model, CLAUDE_CODE_MODELS, false);
            first_time_setup_box(palette, CLAUDE_STEPS);
            break;
        case Provider::OpenAiApi:
            api_key_row(palette, config.openai_api_key, "OPENAI_API_KEY", "sk-");
            model_picker("bw-model-openai", config.openai_model, OPENAI_MODELS, true);
            openai_advanced_section(palette, config.openai_base_url);
            break;
        case Provider::ChatGptSubscription:
            cli_provider_rows(palette, config.codex_cli, "codex");
            model_picker("bw-model-codex", config.codex_model, CODEX_MODELS, true);
            first_time_setup_box(palette, CODEX_STEPS);
            break;
    }
    vspace(6.0f);
    connection_status_row(config, actions, palette);
    if (config.provider != Provider::ChatGptSubscription) effort_picker(palette, config.effort);
    if (config.provider == Provider::AnthropicApi || config.provider == Provider::OpenAiApi) {
        max_tokens_slider(config.max_tokens);
        const std::string thinking = std::string(tr("思考の要約を表示する", "Show thinking summary")) + "###bw-show-thinking";
        ImGui::Checkbox(thinking.c_str(), &config.show_thinking);
    }
    vspace(6.0f);
}

}  // namespace bw
