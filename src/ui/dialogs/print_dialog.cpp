/*
 * Draws the print dialog and turns clicks into changed options or raised flags. The body stacks
 * the note line, a table of option chips, the header checkbox, the printer line and the buttons.
 * Each chip group builds its row from the current value, and chip_row hands back the clicked
 * index, which is mapped to a new value at once. The paper chips and the printer line share a
 * helper that wraps items onto further lines. Printing and closing are left to whoever reads the
 * three flags.
 */
#include "ui/dialogs/print_dialog.h"

#include <algorithm>
#include <string>

#include "imgui.h"
#include "imgui_internal.h"
#include "shape/display_text.h"
#include "ui/dialogs/dialog_parts.h"
#include "ui/widgets/kit.h"
#include "ui/widgets/rich_text.h"
#include "ui/widgets/screen_layout.h"

namespace bw {

namespace {

constexpr float CHIP_MIN_HEIGHT = 26.0f;

// A chip is at least 26 points high, more with a large frame padding.
float chip_height() { return std::max(CHIP_MIN_HEIGHT, ImGui::GetFrameHeight()); }
constexpr float SUMMARY_ROW = 18.0f;

// A chip's width as choice_chip draws it (caption at the current font).
float chip_width(std::string_view label) {
    // The last argument of CalcTextSize hides everything from "##" on, so "A4###bw-paper-A4" is
    // measured as "A4". With a frame padding of 8, a caption 14 wide gives a chip 30 wide.
    const std::string l(label);
    return ImGui::CalcTextSize(l.c_str(), nullptr, true).x + ImGui::GetStyle().FramePadding.x * 2;
}

// Places the items of a left-to-right row of fixed height that wraps at the
// right edge of the available space, each item centred on its line.
class WrappingRow {
public:
    // Reads both edges from the cursor once, so the object has to be created where the row starts
    // and before its first item.
    explicit WrappingRow(float line_height)
        : left_(ImGui::GetCursorScreenPos().x),
          right_(left_ + ImGui::GetContentRegionAvail().x),
          top_(ImGui::GetCursorScreenPos().y),
          x_(left_),
          line_height_(line_height),
          gap_(ImGui::GetStyle().ItemSpacing) {}
    ~WrappingRow() {
        // The last item may be shorter than the line and centred on it, so the cursor goes to the
        // line's bottom edge before the layout continues.
        ImGui::SetCursorScreenPos(ImVec2(left_, top_ + line_height_));
        ImGui::Dummy(ImVec2(0, 0));  // the row's height counts, not the last item's
    }
    WrappingRow(const WrappingRow&) = delete;
    WrappingRow& operator=(const WrappingRow&) = delete;

    // Moves the cursor to where an item of this size goes.
    void next(ImVec2 size) {
        // The first item of a line stays there even when it is too wide, which avoids an empty
        // line; half a point absorbs rounding. With 200 points available, a gap of 8 and items 90
        // wide, the first two start at 0 and 98. The third would end at 286, so it wraps to 0, one
        // line height plus the vertical gap lower.
        if (x_ > left_ && x_ + size.x > right_ + 0.5f) {
            x_ = left_;
            top_ += line_height_ + gap_.y;
        }
        ImGui::SetCursorScreenPos(ImVec2(x_, top_ + (line_height_ - size.y) * 0.5f));
        x_ += size.x + gap_.x;
    }

private:
    // Members are initialised in this order, and right_ and x_ are computed from left_, so left_
    // has to stay first.
    float left_, right_, top_, x_, line_height_;
    ImVec2 gap_;
};

struct Chip {
    std::string label;  // visible###id
    bool selected;
};

// One row of chips; the index clicked this frame, if any.
std::optional<std::size_t> chip_row(const Palette& palette, const std::vector<Chip>& chips, bool wrap) {
    std::optional<std::size_t> clicked;
    // Without wrapping, the toolkit's own SameLine places the chips, and a row that is too long
    // runs past the edge.
    if (!wrap) {
        for (std::size_t i = 0; i < chips.size(); ++i) {
            if (i > 0) ImGui::SameLine();
            if (choice_chip(palette, chips[i].label, chips[i].selected).clicked) clicked = i;
        }
        return clicked;
    }
    // Lives until the function returns; its destructor then closes the row below the last line of
    // chips.
    WrappingRow row(chip_height());
    for (std::size_t i = 0; i < chips.size(); ++i) {
        row.next(ImVec2(chip_width(chips[i].label), chip_height()));
        if (choice_chip(palette, chips[i].label, chips[i].selected).clicked) clicked = i;
    }
    return clicked;
}

void paper_chips(const Palette& palette, Paper& paper) {
    constexpr std::pair<Paper, const char*> PAPERS[] = {
        {Paper::A4, "A4"}, {Paper::A3, "A3"}, {Paper::B5, "B5 (JIS)"}, {Paper::Letter, "Letter"}, {Paper::Legal, "Legal"}};
    std::vector<Chip> chips;
    for (const auto& [value, name] : PAPERS)
        chips.push_back({with_id(name, std::string("bw-paper-") + name), paper == value});
    // The chips were built from PAPERS in order, so a chip's index is also the index of its paper.
    // The highlight follows in the next frame, because this frame's chips are already drawn.
    if (auto i = chip_row(palette, chips, true)) paper = PAPERS[*i].first;
}

void orientation_chips(const Palette& palette, bool& landscape) {
    const std::vector<Chip> chips = {
        {with_id(tr("縦", "Portrait"), "bw-portrait"), !landscape},
        {with_id(tr("横", "Landscape"), "bw-landscape"), landscape},
    };
    if (auto i = chip_row(palette, chips, false)) landscape = *i == 1;
}

void text_size_chips(const Palette& palette, TextSize& size) {
    const std::vector<Chip> chips = {
        {with_id(tr("小", "Small"), "bw-text-small"), size == TextSize::Small},
        {with_id(tr("中", "Medium"), "bw-text-medium"), size == TextSize::Medium},
        {with_id(tr("大", "Large"), "bw-text-large"), size == TextSize::Large},
    };
    // The chip index is cast straight to the enum, so the chips have to keep the order of
    // TextSize's enumerators, counted from 0.
    if (auto i = chip_row(palette, chips, false)) size = static_cast<TextSize>(*i);
}

// Return, when nothing holds the keyboard: no active widget, no text
// field, no widget showing the keyboard-focus highlight (that one takes
// Return itself).
bool return_pressed_with_nothing_focused() {
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    if (g.ActiveId != 0 || ImGui::GetIO().WantTextInput) return false;
    if (g.NavId != 0 && !g.NavDisableHighlight) return false;
    // Passing false turns key repeat off, so holding Return down counts as one press.
    return ImGui::IsKeyPressed(ImGuiKey_Enter, false) || ImGui::IsKeyPressed(ImGuiKey_KeypadEnter, false);
}

void print_buttons(const Palette& palette, bool note_open, bool& print_clicked, bool& cancel_clicked,
                   bool& printers_clicked) {
    const std::string print = with_id(tr("印刷する…", "Print…"), "bw-print");
    if (primary_button(palette.accent, palette.on_accent, print, note_open).clicked) print_clicked = true;
    ImGui::SameLine();
    const float row_top = ImGui::GetCursorScreenPos().y;
    const float button_height = ImGui::GetFrameHeight();
    // Has to be read before Cancel is submitted, because the item rectangle always belongs to the
    // latest item. SameLine submits none, so this is still the primary button.
    const float primary_height = ImGui::GetItemRectSize().y;
    centre_in_row(row_top, primary_height, button_height);
    const std::string cancel = with_id(tr("キャンセル", "Cancel"), "bw-cancel");
    if (ImGui::Button(cancel.c_str())) cancel_clicked = true;
    // "Printers and drivers…" at the right end of the row.
    const std::string printers = with_id(tr("プリンタとドライバ…", "Printers and drivers…"), "bw-printers");
    const float width = chip_width(printers);
    ImGui::SameLine();
    const float right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
    // Right-aligned when there is room, otherwise directly after Cancel. With the right edge at
    // 460 and a width of 150 the button starts at 310, but if Cancel's end puts the cursor at 350
    // it stays at 350 and does not overlap.
    ImGui::SetCursorScreenPos(ImVec2(std::max(ImGui::GetCursorScreenPos().x, right - width), row_top));
    centre_in_row(row_top, primary_height, button_height);
    if (ImGui::Button(printers.c_str())) printers_clicked = true;
}

}  // namespace

// Maps the listing to one of three kinds: no result yet stays Waiting, a failed or empty listing
// becomes NoPrinters, and anything else names one printer.
PrinterSummary summarize_printers(const PrinterListState& printers) {
    PrinterSummary s;
    if (!printers.result) return s;
    // The failure test comes first because value() may be called on a successful result only.
    if (!*printers.result || printers.result->value().empty()) {
        s.kind = PrinterSummary::Kind::NoPrinters;
        return s;
    }
    const std::vector<Printer>& list = printers.result->value();
    // Of three printers with the second as default, the second is shown and others is 2. With no
    // default the first one stands in and is_default stays false. The list is not empty here, so
    // size() - 1 can't wrap around.
    auto shown = std::find_if(list.begin(), list.end(), [](const Printer& p) { return p.is_default; });
    if (shown == list.end()) shown = list.begin();
    s.kind = PrinterSummary::Kind::Printer;
    s.name = shown->name;
    s.is_default = shown->is_default;
    s.others = list.size() - 1;
    return s;
}

// The cell padding stays pushed until end_options_table pops it, so the two calls have to be
// paired. It applies on both sides of a cell, hence 8 and 5 for gaps of 16 and 10.
void begin_options_table(const char* id) {
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(8.0f, 5.0f));
    ImGui::BeginTable(id, 2, ImGuiTableFlags_SizingFixedFit | ImGuiTableFlags_NoPadOuterX);
    ImGui::TableSetupColumn("label", ImGuiTableColumnFlags_WidthFixed);
    ImGui::TableSetupColumn("chips", ImGuiTableColumnFlags_WidthStretch);
}

void options_row_label(const Palette& palette, std::string_view label) {
    ImGui::TableNextRow();
    ImGui::TableSetColumnIndex(0);
    const float size = body_text_size();
    // Centred on the height of one chip, not of the whole cell, so the label stays level with the
    // first line when the chips wrap. The function ends in the second column, where the caller
    // draws next.
    centre_in_row(ImGui::GetCursorScreenPos().y, chip_height(), label_size(label, size).y);
    line_label(label, palette.text, size);
    ImGui::TableSetColumnIndex(1);
}

void end_options_table() {
    ImGui::EndTable();
    ImGui::PopStyleVar();
}

void print_options_grid(const Palette& palette, PrintOptions& options) {
    options_row_label(palette, tr("用紙サイズ", "Paper size"));
    paper_chips(palette, options.paper);
    options_row_label(palette, tr("向き", "Orientation"));
    orientation_chips(palette, options.landscape);
    options_row_label(palette, tr("文字サイズ", "Text size"));
    text_size_chips(palette, options.text_size);
}

void printer_summary(Rgba text, Rgba muted, const PrinterListState& printers) {
    const PrinterSummary s = summarize_printers(printers);
    WrappingRow row(SUMMARY_ROW);
    // Reserves the place and draws with the same size, so the measured width matches the drawn
    // one.
    auto label = [&](std::string_view t, Rgba color, float size) {
        row.next(label_size(t, size));
        line_label(t, color, size);
    };
    label(tr("インストール済みのプリンタ", "Installed printers"), muted, 11.5f);
    switch (s.kind) {
    case PrinterSummary::Kind::Waiting:
        row.next(ImVec2(16.0f, 16.0f));
        busy_spinner(muted);
        break;
    case PrinterSummary::Kind::NoPrinters:
        label(tr("プリンタが見つかりません", "No printers found"), text, 11.5f);
        break;
    case PrinterSummary::Kind::Printer:
        label(s.name, text, 11.5f);
        if (s.is_default) label(tr("既定", "Default"), muted, 10.5f);
        if (s.others > 0) label("+" + std::to_string(s.others), muted, 11.0f);
        break;
    }
}

// The three flags are raised here but not lowered, so the caller has to pass them in as false in
// each frame.
void print_dialog_body(const std::optional<NoteLine>& note, const Palette& palette, PrintOptions& options,
                       const PrinterListState& printers, bool& print_clicked, bool& cancel_clicked,
                       bool& printers_clicked) {
    fix_content_width(460.0f);
    note_line(note, palette);
    vspace(6.0f);
    small_label_str(palette.muted,
                    tr("ビューアーの表示を印刷用のページにして既定のブラウザで開き、印刷ダイアログを表示します。"
                       "プリンタの選択や PDF への保存はそこで行えます。",
                       "Opens the viewer as a print-ready page in your default browser and shows the print dialog. "
                       "Choose a printer or save as PDF there."));
    vspace(10.0f);
    begin_options_table("bw-print-grid");
    print_options_grid(palette, options);
    end_options_table();
    vspace(6.0f);
    const std::string header = with_id(tr("タイトルと印刷日時を入れる", "Include the title and print date"), "bw-header");
    ImGui::Checkbox(header.c_str(), &options.header);
    vspace(8.0f);
    printer_summary(palette.text, palette.muted, printers);
    vspace(14.0f);
    print_buttons(palette, note.has_value(), print_clicked, cancel_clicked, printers_clicked);
    // Return acts as the Print button, and like that button it needs an open note.
    if (note && return_pressed_with_nothing_focused()) print_clicked = true;
}

}  // namespace bw
