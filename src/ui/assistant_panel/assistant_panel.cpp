// The assistant panel: provider line, the note that will be sent, the ten
// action tiles, the question, the run controls and the last run's outcome.
// It edits only the question, the selected action and the panel-open
// setting; everything else is queued as an Action.
#include "ui/assistant_panel/assistant_panel.h"

#include <cmath>
#include <string>

#include "app/assistant_ops.h"
#include "fonts/install/font_bank.h"
#include "i18n/unicode.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "imgui_stdlib.h"
#include "llm/actions/assistant_actions.h"
#include "llm/provider.h"
#include "markdown/growing_parse.h"
#include "shape/display_text.h"
#include "shape/shaping.h"
#include "ui/assistant_panel/panel_text.h"
#include "ui/assistant_panel/raw_view.h"
#include "ui/markdown/markdown_render.h"
#include "ui/note_view/note_view_state.h"
#include "ui/widgets/kit.h"
#include "ui/widgets/rich_text.h"

namespace bw {

namespace {

// Side of the square header buttons, and also the least height of the header row.
constexpr float HEADER_BUTTON = 24.0f;
// Tallest the answer itself gets before it scrolls. The frame around it is given 16 more for its
// top and bottom margins of 8, so it stops at 436.
constexpr float RESULT_MAX_HEIGHT = 420.0f;
// The raw-or-rendered flag lives in ImGui's per-window storage under this id:
// it holds until the program ends and is never saved.
constexpr const char* RAW_VIEW_KEY = "bw-assistant-raw-view";

// The panel sets vertical item spacing to zero, so the gaps between its parts come from explicit
// calls to this.
void space(float h) { ImGui::Dummy(ImVec2(0.0f, h)); }

void label(std::string_view text, Rgba color, float size, bool strong = false) {
    wrapping_label(text, im_color(color), size, strong);
}

// A filled frame with inner margins around `content`, as wide as the space
// left minus nothing (its content is that minus the margins).
template <class Content>
void framed(const char* id, Rgba fill, std::optional<Rgba> border, ImVec2 margin, float max_height, Content content) {
    // These three variables and two colours are popped right after BeginChild, which has read them
    // by then. Popping later would pass the frame's margins and colours on to child windows opened
    // by the content.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, margin);
    ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, 6.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, border ? 1.0f : 0.0f);
    ImGui::PushStyleColor(ImGuiCol_ChildBg, im_color(fill));
    ImGui::PushStyleColor(ImGuiCol_Border, im_color(border.value_or(fill)));
    // The child grows with its content up to max_height and scrolls beyond that. FLT_MAX means no
    // cap.
    ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0), ImVec2(FLT_MAX, max_height));
    // ImGui drops the padding of a child whose border is zero wide, so AlwaysUseWindowPadding is
    // what keeps the margins of the borderless frames.
    const ImGuiChildFlags flags = ImGuiChildFlags_Border | ImGuiChildFlags_AlwaysUseWindowPadding |
                                  ImGuiChildFlags_AutoResizeY;
    const bool visible = ImGui::BeginChild(id, ImVec2(ImGui::GetContentRegionAvail().x, 0), flags);
    ImGui::PopStyleColor(2);
    ImGui::PopStyleVar(3);
    if (visible) content();
    // ImGui wants EndChild after every BeginChild, also when that returned false and the content
    // was skipped.
    ImGui::EndChild();
}

// Places the buttons from the right edge leftwards and leaves the cursor behind the last one, so
// the caller has to set it again before it draws the title.
void assistant_header_buttons(App& app, ImVec2 row, float right) {
    const Palette& p = app.palette;
    ImGui::SetCursorScreenPos(ImVec2(right - HEADER_BUTTON, row.y));
    if (round_icon_button(p.hover, p.text, "✖", HEADER_BUTTON, tr("パネルを閉じる", "Close panel")).clicked) {
        app.config.llm_panel_open = false;
        (void)save_config(app.config);  // the panel closes even when the write fails
    }
    // Leaves a gap of 4 between the buttons: with right at 300, the close button starts at 276 and
    // this one spans 248 to 272.
    ImGui::SetCursorScreenPos(ImVec2(right - 2 * HEADER_BUTTON - 4, row.y));
    if (round_icon_button(p.hover, p.text, "⚙", HEADER_BUTTON,
                          tr("モデルと API キーの設定", "Model and connection settings"))
            .clicked)
        app.actions.push_back(act::OpenSettings{});
}

// Buttons and title share one row through absolute cursor positions, all measured from the row
// origin taken before anything is drawn.
void assistant_header(App& app) {
    const ImVec2 row = ImGui::GetCursorScreenPos();
    const float right = row.x + ImGui::GetContentRegionAvail().x;
    assistant_header_buttons(app, row, right);
    ImGui::SetCursorScreenPos(ImVec2(row.x, row.y + 3.0f));
    line_label("✨ " + std::string(tr("アシスタント", "Assistant")), app.palette.text, 15.0f, true);
    // Goes back to the left edge, below whichever is lower, the title or the buttons. Without this
    // the next line could start beside the buttons.
    ImGui::SetCursorScreenPos(ImVec2(row.x, std::max(ImGui::GetCursorScreenPos().y, row.y + HEADER_BUTTON)));
}

// Shows what a run would send. A missing target is tested first, so even with search hits at hand
// the box then asks for a note.
void target_box(App& app) {
    const Palette& p = app.palette;
    const std::optional<AssistantTarget> target = assistant_target(app);
    framed("###bw-assistant-target", p.subtle, std::nullopt, ImVec2(10, 7), FLT_MAX, [&] {
        if (!target) {
            label(tr("ノートを開くか選択してください", "Open or select a note"), p.muted, 12.0f);
            return;
        }
        label(tr("送信対象", "Will send"), p.muted, 10.5f);
        // A summary of search hits sends those hits, not the open note.
        if (app.assistant.action_id == "cross" && !app.results.empty()) {
            paragraph_label(search_hits_target_text(app.results.size(), app.query), p.text, true, 12.5f);
            return;
        }
        paragraph_label(target->title, p.text, true, 12.5f);
        small_label(p, target_size_text(target->text));
    });
}

// One full-width button per entry of ASSISTANT_ACTIONS. The whole list is disabled during a run,
// so neither the action nor its apply mode can be changed by a tile until the run is over.
void action_tiles(App& app) {
    const Palette& p = app.palette;
    AssistantState& a = app.assistant;
    const bool running = a.status == AssistantStatus::Running;
    // Keeps 16 free at the right but never goes below 40: 300 available gives 284, 50 available
    // gives 40 rather than 34.
    const float width = std::max(40.0f, ImGui::GetContentRegionAvail().x - 16.0f);
    FontScope font(FontFamily::Proportional, 12.5f);
    ImGui::BeginDisabled(running);
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 6.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_ButtonTextAlign, ImVec2(0.0f, 0.5f));
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(10.0f, ImGui::GetStyle().FramePadding.y));
    for (const AssistantAction& row : ASSISTANT_ACTIONS) {
        // An action id that matches no entry leaves every tile unselected.
        const bool selected = a.action_id == row.id;
        ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, selected ? 1.0f : 0.0f);
        ImGui::PushStyleColor(ImGuiCol_Button, im_color(selected ? p.accent_soft : p.subtle));
        ImGui::PushStyleColor(ImGuiCol_ButtonHovered, im_color(selected ? p.accent_soft : p.hover));
        ImGui::PushStyleColor(ImGuiCol_ButtonActive, im_color(p.accent_soft));
        ImGui::PushStyleColor(ImGuiCol_Border, im_color(p.accent));
        ImGui::PushStyleColor(ImGuiCol_Text, im_color(p.text));
        // Only the part after ### makes the ImGui id, so a tile stays the same item when the
        // language changes its caption.
        const std::string caption = std::string(row.icon) + " " + std::string(tr(row.label.ja, row.label.en)) +
                                    "###bw-tile-" + std::string(row.id);
        font_bank(ImGui::GetCurrentContext()).want_text(ImGui::GetFont(), caption);
        if (ImGui::Button(caption.c_str(), ImVec2(width, 30.0f))) {
            a.action_id = std::string(row.id);
            // The tile's apply mode decides which chip assistant_apply_row stars, also for an
            // answer that is already on display.
            a.apply_mode = row.apply_mode;
        }
        ImGui::PopStyleColor(5);
        ImGui::PopStyleVar();
        // Belongs to the button just drawn, so it has to come before the spacer, which is an item
        // too.
        item_hover_text(tr(row.description.ja, row.description.en));
        space(3);
    }
    ImGui::PopStyleVar(3);
    ImGui::EndDisabled();
}

// The field edits the question in place. ImGui's multiline input has no hint of its own, so one is
// painted over the empty field afterwards.
void question_field(App& app) {
    const Palette& p = app.palette;
    AssistantState& a = app.assistant;
    const bool required = question_required(a);
    label(required ? tr("質問（必須）", "Question (required)") : tr("追加の指示（任意）", "Extra instructions (optional)"),
          required ? p.text : p.muted, 11.0f);
    space(3);
    FontScope font(FontFamily::Proportional, 12.5f);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(4, 2));
    // Room for two text lines plus the padding of 2 above and below: a line height of 12.5 gives
    // 29.
    const float height = ImGui::GetTextLineHeight() * 2 + 4;
    const float width = std::max(40.0f, ImGui::GetContentRegionAvail().x - 16.0f);
    ImGui::InputTextMultiline("###bw-assistant-question", &a.question, ImVec2(width, height));
    ImGui::PopStyleVar();
    // The hint goes away as soon as the field has the focus, before a first character is typed.
    if (a.question.empty() && !ImGui::IsItemActive()) {
        const std::string_view hint = required ? tr("例: この設計の懸念点を 3 つ挙げて", "e.g. List three concerns with this design")
                                               : tr("例: 箇条書きは最大 5 個までにして", "e.g. Keep bullet lists to at most 5 items");
        const ImVec2 min = ImGui::GetItemRectMin();
        // The hint is drawn by moving the cursor back into the field. This position is restored
        // afterwards, so that the layout goes on below the field.
        const ImVec2 after = ImGui::GetCursorScreenPos();
        // The same 4 and 2 as the field's frame padding, so the hint stands where typed text would
        // start.
        ImGui::SetCursorScreenPos(ImVec2(min.x + 4, min.y + 2));
        // Keeps a hint that is wider or taller than the field from spilling over its neighbours.
        ImGui::PushClipRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), true);
        // The field has two lines: a long translated hint wraps onto the second.
        if (starts_right_to_left(hint)) {
            line_label(hint, p.muted, 12.5f);
        } else {
            const std::string shown = needs_shaping(hint) ? shape_text(hint, false) : std::string(hint);
            const FlowRun run{shown, flow_style(FontFamily::Proportional, 12.5f, im_color(p.muted)), false};
            RichTextOptions wrap;
            // The field's width minus the padding of 4 on each side.
            wrap.flow.wrap_width = width - 8.0f;
            wrap.flow.max_lines = 2;
            wrap.flow.ellipsis = true;
            rich_text(std::span<const FlowRun>(&run, 1), wrap);
        }
        ImGui::PopClipRect();
        ImGui::SetCursorScreenPos(after);
    }
}

// Draws one of two rows: spinner, elapsed time and Stop during a run, otherwise Run and, when
// there is an answer, Clear. The buttons only queue actions; the status is not touched here, so
// the row changes once the state does.
void assistant_run_row(App& app) {
    const Palette& p = app.palette;
    AssistantState& a = app.assistant;
    if (a.status == AssistantStatus::Running) {
        busy_spinner(p.accent);
        ImGui::SameLine(0, 8);
        // Both offsets below are taken from this one height: the text sits 1 lower and the taller
        // button 4 higher, which lines them up with the spinner.
        const float y = ImGui::GetCursorPosY();
        ImGui::SetCursorPosY(y + 1);
        line_label(running_text(a.elapsed), p.muted, 12.0f);
        ImGui::SameLine(0, 10);
        ImGui::SetCursorPosY(y - 4);
        FontScope font(FontFamily::Proportional, 12.0f);
        ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 14.0f);
        const std::string stop = std::string(tr("中止", "Stop")) + "###bw-assistant-stop";
        if (ImGui::Button(stop.c_str())) app.actions.push_back(act::CancelAi{});
        ImGui::PopStyleVar();
        return;
    }
    const std::string run = std::string(tr("▶ 実行", "▶ Run")) + "###bw-assistant-run";
    // run_enabled looks only at whether there is a note to work on. The action is looked up on the
    // click, and with none selected the click queues nothing.
    if (primary_button(p.accent, p.on_accent, run, run_enabled(app)).clicked) {
        if (auto id = run_action_id(a)) app.actions.push_back(act::RunAssistant{*id});
    }
    // The same test panel_body uses for the result area, so Clear and the result appear together
    // and an answer of nothing but whitespace shows neither.
    if (!text::trim(a.result).empty()) {
        ImGui::SameLine(0, 8);
        ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 3);
        FontScope font(FontFamily::Proportional, 12.0f);
        ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 14.0f);
        ImGui::PushStyleColor(ImGuiCol_Button, im_color(p.subtle));
        ImGui::PushStyleColor(ImGuiCol_ButtonHovered, im_color(p.hover));
        ImGui::PushStyleColor(ImGuiCol_Text, im_color(p.text));
        const std::string clear = std::string(tr("クリア", "Clear")) + "###bw-assistant-clear";
        if (ImGui::Button(clear.c_str(), ImVec2(0, 26))) app.actions.push_back(act::ClearAiResult{});
        ImGui::PopStyleColor(3);
        ImGui::PopStyleVar();
    }
}

// Dereferences the error without a test, so it may be called only while one is set, as panel_body
// does.
void error_box(App& app) {
    const Palette& p = app.palette;
    const Rgba fill = p.dark ? Rgba{59, 31, 29} : Rgba{252, 232, 230};
    framed("###bw-assistant-error", fill, std::nullopt, ImVec2(10, 8), FLT_MAX, [&] {
        label(tr("エラー", "Error"), p.warn, 11.0f, true);
        space(2);
        paragraph_label(*app.assistant.error, p.text, false, 12.0f);
    });
}

// The result's blocks and their heights. While the answer streams in, only
// its last blocks are parsed again and measured; every frame draws only the
// blocks in view.
struct RenderedResult {
    // The text parsed so far with its blocks, which rendered_result extends when the answer grows.
    GrowingParse parse;
    std::size_t shown = 0;  // leading blocks handed to the renderer
    // Goes up whenever the blocks handed to the renderer change. Heights in the cache count only
    // while its own revision matches.
    std::uint64_t revision = 0;
    MarkdownViewCache cache;
};

// The views live as long as the GUI thread; a new ImGui context starts them over.
struct ResultViews {
    ImGuiContext* context = nullptr;
    RenderedResult rendered;
    // The answer and the thinking text need a view each: a view remembers its text, and sharing
    // one would make every switch between the two texts drop all measured heights.
    RawTextView raw;
    RawTextView thinking;
    // Cleared by result_area at the start of each frame that draws a result, then filled by the
    // view in use.
    AssistantViewWork work;
};

ResultViews& result_views() {
    static ResultViews views;  // the GUI thread's only
    // Heights measured in one context need not hold in another, whose fonts and style may differ,
    // so everything is dropped when the context changes.
    if (views.context != ImGui::GetCurrentContext()) {
        views = {};
        views.context = ImGui::GetCurrentContext();
    }
    return views;
}

// Lines still to be laid out are laid out in the next frames, also when
// nothing else asks for one.
void ask_for_frame(App& app) {
    // The hook may be unset, and calling an empty std::function would throw.
    if (app.seams.request_repaint) app.seams.request_repaint();
}

// A foldable section whose text is laid out only while it is open. The inner scope ends the
// header's font and colours before the body is drawn.
void thinking_summary(App& app) {
    const Palette& p = app.palette;
    bool open = false;
    {
        FontScope font(FontFamily::Proportional, 11.5f);
        ImGui::PushStyleColor(ImGuiCol_Text, im_color(p.muted));
        ImGui::PushStyleColor(ImGuiCol_HeaderHovered, im_color(p.hover));
        ImGui::PushStyleColor(ImGuiCol_HeaderActive, im_color(p.hover));
        const std::string header = std::string(tr("💡 思考の要約", "💡 Thinking summary")) + "###bw-assistant-thinking";
        font_bank(ImGui::GetCurrentContext()).want_text(ImGui::GetFont(), header);
        open = ImGui::TreeNodeEx(header.c_str(), ImGuiTreeNodeFlags_SpanAvailWidth);
        ImGui::PopStyleColor(3);
    }
    if (open) {
        // True means some lines still have only an estimated height.
        if (raw_text_view(result_views().thinking, app.assistant.thinking, p.muted, 11.5f, FontFamily::Proportional))
            ask_for_frame(app);
        // TreeNodeEx pushes a level only when it returns true, so the pop belongs inside this
        // branch.
        ImGui::TreePop();
    }
    space(6);
}

// The storage and key come from the caller, so that the toggle here and the view below work on the
// same flag.
void assistant_result_header(App& app, ImGuiStorage* storage, ImGuiID key) {
    const Palette& p = app.palette;
    const ImVec2 row = ImGui::GetCursorScreenPos();
    const float right = row.x + ImGui::GetContentRegionAvail().x;
    // The toggle sits at the right edge of the row.
    const bool raw = storage->GetBool(key, false);
    // The caption names the view a click switches to, not the one on display.
    const std::string caption = std::string(raw ? tr("整形", "Render") : tr("原文", "Raw")) + "###bw-assistant-view";
    // The chip is aligned to the right, so its width is needed before it is drawn. The last
    // argument leaves the part from ### out of the measurement.
    const float w = ImGui::CalcTextSize(caption.c_str(), nullptr, true).x + ImGui::GetStyle().FramePadding.x * 2;
    const float toggle_x = right - w - 16.0f;
    ImGui::SetCursorScreenPos(ImVec2(row.x, row.y + 6));
    const ImVec2 result = line_label(tr("結果", "Result"), p.muted, 11.0f);
    // The figures go below the caption when they would run into the toggle.
    bool figures_below = false;
    std::string figures;
    if (app.assistant.status == AssistantStatus::Done) {
        figures = statistics_text(app.assistant);
        const float figures_x = row.x + result.x + 8.0f;
        // Keeps at least 6 between figures and toggle. With the toggle at 244 and the figures
        // starting at 60, a width of 170 ends at 230 and stays on the row, while 180 ends at 240,
        // past 238, and goes below.
        figures_below = figures_x + prefix_text_width(FontFamily::Proportional, 10.5f, figures) > toggle_x - 6.0f;
        if (!figures_below) {
            ImGui::SetCursorScreenPos(ImVec2(figures_x, row.y + 7));
            line_label(figures, p.muted, 10.5f);
        }
    }
    ImGui::SetCursorScreenPos(ImVec2(toggle_x, row.y));
    // result_area reads the flag again after this header, so the other view shows in the same
    // frame as the click.
    if (choice_chip(p, caption, false).clicked) storage->SetBool(key, !raw);
    ImGui::SetCursorScreenPos(ImVec2(row.x, std::max(ImGui::GetCursorScreenPos().y, row.y + 26)));
    if (figures_below) line_label(figures, p.muted, 10.5f);
    // An answer that stopped before its end says so instead of the ✔ line.
    if (app.assistant.status == AssistantStatus::Incomplete) {
        space(2);
        label(ended_early_text(app.assistant), p.warn, 11.5f, true);
    }
}

// After an apply the editor takes the keyboard, so the next Ctrl+Z takes
// the applied text back out.
void focus_editor_for_undo(App& app) { text_editor_focus(note_view_state(app).editor); }

// The question asked before an answer that ended early goes into a note.
void confirm_unfinished_apply(App& app, ApplyMode mode) {
    const Palette& p = app.palette;
    space(6);
    label(tr("⚠ この回答は途中で終わっています。それでも反映しますか？", "⚠ This answer ended early. Apply it anyway?"),
          p.warn, 11.5f);
    space(4);
    const std::string yes = std::string(tr("それでも反映", "Apply anyway")) + "###bw-apply-confirm";
    if (choice_chip(p, yes, false).clicked) {
        // The true marks the apply as confirmed; the chips of the apply row queue it without that
        // mark.
        app.actions.push_back(act::ApplyResult{mode, true});
        focus_editor_for_undo(app);
    }
    ImGui::SameLine();
    const std::string no = std::string(tr("キャンセル", "Cancel")) + "###bw-apply-cancel";
    // Clearing the pending mode is what makes the question disappear.
    if (choice_chip(p, no, false).clicked) app.assistant.confirm_apply.reset();
}

// Offers the three ways to put the answer into a note, then Copy, then the pending question for an
// unfinished answer if there is one.
void assistant_apply_row(App& app) {
    const Palette& p = app.palette;
    const AssistantState& a = app.assistant;
    struct Choice {
        ApplyMode mode;
        std::string_view label, id;
    };
    const Choice choices[] = {
        {ApplyMode::ReplaceNote, tr("本文を置換", "Replace note"), "###bw-apply-replace"},
        {ApplyMode::Append, tr("末尾に追記", "Append"), "###bw-apply-append"},
        {ApplyMode::NewNote, tr("新規ノート", "New note"), "###bw-apply-new"},
    };
    // Chips can wrap here, so the panel's zero vertical spacing is replaced for this row.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(5, 5));
    // Has to be measured before the first chip moves the cursor.
    const float right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
    bool first = true;
    // Chips flow left to right and wrap when the next one would not fit.
    auto place = [&](std::string_view caption) {
        // The first chip stays where the cursor is, even when it is wider than the panel; wrapping
        // it would only leave an empty row.
        if (first) {
            first = false;
            return;
        }
        const float w = ImGui::CalcTextSize(caption.data(), caption.data() + caption.size(), true).x +
                        ImGui::GetStyle().FramePadding.x * 2;
        // SameLine moves up beside the previous chip to learn where this one would start. If it
        // does not fit, NewLine undoes that: with right at 300, a chip of 80 starting at 230 would
        // end at 310 and wraps.
        ImGui::SameLine();
        if (ImGui::GetCursorScreenPos().x + w > right) ImGui::NewLine();
    };
    // Half an answer (cut off, or from a run that failed) is never
    // recommended for applying.
    const bool finished = a.status != AssistantStatus::Incomplete && a.status != AssistantStatus::Failed;
    for (const Choice& c : choices) {
        const bool recommended = finished && a.apply_mode == c.mode;
        // The star changes the caption but not the id after ###, so a chip remains the same item
        // when the recommendation moves.
        const std::string caption = (recommended ? "★ " + std::string(c.label) : std::string(c.label)) + std::string(c.id);
        place(caption);
        // Holds the reason when this mode can't be applied now. It is asked anew each frame, greys
        // out the chip and becomes its hover text.
        const std::optional<std::string> refused = apply_refusal(app, c.mode);
        ImGui::BeginDisabled(refused.has_value());
        const bool clicked = choice_chip(p, caption, recommended).clicked;
        ImGui::EndDisabled();
        if (refused) item_hover_text(*refused, true);
        else if (recommended) item_hover_text(tr("推奨", "Recommended"));
        if (clicked && !refused) {
            app.actions.push_back(act::ApplyResult{c.mode});
            focus_editor_for_undo(app);
        }
    }
    const std::string copy = std::string(tr("📋 コピー", "📋 Copy")) + "###bw-apply-copy";
    place(copy);
    // Copies the answer's Markdown source, also while the rendered view is shown.
    if (choice_chip(p, copy, false).clicked) app.actions.push_back(act::CopyText{a.result});
    ImGui::PopStyleVar();
    if (a.confirm_apply) confirm_unfinished_apply(app, *a.confirm_apply);
}

// The source bytes of block `i`.
std::size_t block_bytes(const GrowingParse& g, std::size_t i) {
    const std::size_t begin = g.line_starts[g.block_lines[i]];
    const std::size_t end = i + 1 < g.block_lines.size() ? g.line_starts[g.block_lines[i + 1]] : g.text.size();
    return end - begin;
}

// Brings the parse up to the answer and decides how many leading blocks this frame may draw. The
// old count and the state of the cache are taken first, because growing the parse and raising the
// revision below would spoil the comparison.
RenderedResult& rendered_result(ResultViews& views, const std::string& text) {
    RenderedResult& view = views.rendered;
    const std::size_t shown_before = view.shown;
    // The cache holds the heights of the blocks shown when it drew them
    // last; those of the blocks kept stay valid.
    const bool cache_current = view.cache.revision == view.revision && view.cache.heights.size() == shown_before;
    const GrowthStep step = grow_markdown(view.parse, text);
    views.work.parsed_bytes = step.parsed_bytes;
    const std::size_t count = view.parse.blocks.size();
    // Blocks that are both unchanged and already shown. If the parse kept 10 but only 9 were
    // shown, 9 count as kept and the tenth is measured as new.
    const std::size_t kept = std::min(step.changed ? step.kept : count, shown_before);
    std::size_t shown = kept;
    // What came since the last frame (a streaming answer's new blocks, or a
    // long answer shown at once) is measured over a few frames, from the top.
    std::size_t budget = ANSWER_LAYOUT_BUDGET;
    while (shown < count) {
        const std::size_t bytes = block_bytes(view.parse, shown);
        // The first new block is taken whatever its size, or one larger than the budget would
        // block the answer for good. With a budget of, say, 1000 and blocks of 400, 500 and 300,
        // the first two go in and the third waits for the next frame.
        if (bytes > budget && shown > kept) break;
        // The minimum keeps the unsigned budget from wrapping around when the first block is
        // larger than all of it.
        budget -= std::min(bytes, budget);
        ++shown;
    }
    for (std::size_t i = kept; i < shown; ++i) views.work.laid_out_bytes += block_bytes(view.parse, i);
    // A frame that brings nothing new keeps the revision, so the cached heights are used as they
    // are.
    if (step.changed || shown != shown_before) {
        ++view.revision;
        // Carries the heights of the first kept blocks over to the new revision. A cache that was
        // already out of date is left alone, since its heights might belong to other blocks.
        if (cache_current && kept > 0) markdown_view_replace(view.cache, view.revision, shown, UnchangedEnds{kept, 0});
    }
    view.shown = shown;
    return view;
}

void result_area(App& app) {
    const Palette& p = app.palette;
    const AssistantState& a = app.assistant;
    // Taken before the frame opens: inside it the current window is the child, with its own
    // storage and id stack, and the flag would not be found.
    ImGuiStorage* storage = ImGui::GetStateStorage();
    const ImGuiID key = ImGui::GetID(RAW_VIEW_KEY);
    assistant_result_header(app, storage, key);
    space(5);
    const bool raw = storage->GetBool(key, false);
    ResultViews& views = result_views();
    // Cleared before either view runs, so figures one view doesn't set, such as the parsed bytes
    // in raw view, read zero.
    views.work = {};
    framed("###bw-assistant-result", p.card, p.border, ImVec2(10, 8), RESULT_MAX_HEIGHT + 16, [&] {
        if (raw) {
            if (raw_text_view(views.raw, a.result, p.text, 11.5f, FontFamily::Monospace)) ask_for_frame(app);
            views.work.laid_out = views.raw.laid_out;
            views.work.laid_out_bytes = views.raw.laid_out_bytes;
            views.work.drawn_bytes = views.raw.drawn_bytes;
        } else {
            RenderedResult& view = rendered_result(views, a.result);
            const MarkdownCallbacks no_callbacks;  // ticking a task in the result changes nothing
            ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 6.0f));
            // Draws only the leading blocks admitted so far; the later ones join in the following
            // frames.
            render_markdown_view(view.cache, view.revision, std::span(view.parse.blocks).first(view.shown), p,
                                 no_callbacks, app.config.font_size - 0.5f, app.config.font_size - 1.5f, 4.0f);
            if (view.shown < view.parse.blocks.size()) ask_for_frame(app);
            ImGui::PopStyleVar();
            views.work.laid_out = view.cache.drawn;
        }
        // While the answer streams in, its newest lines stay in view.
        if (a.status == AssistantStatus::Running) ImGui::SetScrollHereY(1.0f);
    });
    space(8);
    label(tr("結果をどう反映しますか？", "How should the result be applied?"), p.muted, 11.0f);
    space(4);
    assistant_apply_row(app);
}

// Lays out the scrolling part from top to bottom. An error and an answer can both be present,
// since a failed run may leave part of its text.
void panel_body(App& app) {
    const Palette& p = app.palette;
    const AssistantState& a = app.assistant;
    target_box(app);
    space(8);
    label(tr("処理を選ぶ", "Choose an action"), p.muted, 11.0f);
    space(4);
    action_tiles(app);
    space(8);
    question_field(app);
    space(10);
    assistant_run_row(app);
    space(10);
    if (a.error) {
        error_box(app);
        space(8);
    }
    if (app.config.show_thinking && !a.thinking.empty()) thinking_summary(app);
    if (!text::trim(a.result).empty()) {
        result_area(app);
    } else if (a.status == AssistantStatus::Idle) {
        // Shown only before a first run or after a clear; a run that has no text yet leaves this
        // place empty.
        small_label_str(p.muted, tr("処理を選んで「実行」を押すと、ここに結果が出ます。反映するまで元のノートは変わりません。",
                                    "Pick an action and press Run. The result appears here; your note doesn't change "
                                    "until you apply it."));
    }
    // Lets the last row be scrolled clear of the panel's lower edge.
    space(30);
}

}  // namespace

// The figures stay as they were while no result is drawn, because only result_area clears them.
AssistantViewWork assistant_view_work() { return result_views().work; }

// Header, provider line and warning stay fixed at the top; only the body child below them scrolls.
void assistant_panel(App& app) {
    const Palette& p = app.palette;
    // Zero vertical spacing holds for the whole panel, nested frames included, until the pop at
    // the end. Horizontal spacing is kept.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 0.0f));
    assistant_header(app);
    small_label(p, assistant_header_line(app.config));
    const ProviderStatus ready = provider_status(app.config);
    // A provider that isn't ready only adds this warning; the rest of the panel, Run included,
    // remains usable.
    if (!ready.ready) {
        space(4);
        label("⚠ " + ready.text + " — " + std::string(tr("⚙ から設定してください", "set it up in ⚙")), p.warn, 11.5f);
    }
    space(6);
    // A transparent background lets the panel's own fill show through. It is popped before the
    // body is drawn, so it doesn't reach the frames inside.
    ImGui::PushStyleColor(ImGuiCol_ChildBg, IM_COL32(0, 0, 0, 0));
    const bool visible = ImGui::BeginChild("###bw-assistant-body", ImVec2(0, 0));
    ImGui::PopStyleColor();
    if (visible) panel_body(app);
    ImGui::EndChild();
    ImGui::PopStyleVar();
}

}  // namespace bw
