#pragma once
// Headless Dear ImGui for tests: a context without a window or GPU, real
// fonts, synthetic input, and widgets found by their labels.
//
//   bw::test::UiHarness ui;                      // context made current
//   bool saved = false;
//   ui.frame([&] {                               // also becomes the UI that
//       ImGui::Begin("Main");                    // helpers below keep drawing
//       if (ImGui::Button("Save")) saved = true;
//       ImGui::End();
//   });
//   ASSERT_TRUE(ui.click("Save"));               // hover, press, release: 3 frames
//   EXPECT_TRUE(saved);
//   ASSERT_TRUE(ui.type_into("Name", "あいう")); // click the field, type at its end
//   auto r = ui.item_rect("Save");               // rect seen in the last frame
//
// Labels. A widget is found by the label ImGui reports for it in the last
// frame (only widgets that were not clipped away). A query matches a label
//   - exactly ("Save##row3", "Name###bw-name"), or
//   - by its visible part, when the query has no "##" ("Save" finds "Save##row3"), or
//   - by its id suffix, when the query starts with "##" ("###bw-name").
//   - for a child window ("Panel/List_92D64EDA"), by the name given to BeginChild ("List").
// With several matches the first drawn wins; find_items lists all of them.
// Window names are reported as labels too, so windows can be found the same way.
//
// Frames. Every helper that needs frames redraws the last UI given to frame().
// A click fires in its third frame; the label is looked up again after the
// hover frame in case the layout moved. Each frame advances ImGui's clock by
// delta_time (1/60 s); advance(seconds) runs one longer frame (tooltip
// delays). Consecutive clicks never merge into a double-click.
//
// Drawn-text probe. Text drawn by our own drawing code through
// bw_report_drawn_text() (third_party/imgui/bw_item_hooks.h) is recorded per
// frame; drawn_texts(), saw_text() and tooltip_texts() read the last frame's.
//
// Painted-text probe. Every text that reaches an ImDrawList (ImGui's own
// button, combo, checkbox and selectable labels included) is recorded with
// its advance and the rectangle it was clipped to; painted_texts() reads the
// last frame's. Test programs that link this harness get it by wrapping
// ImDrawList::AddText at link time (see CMakeLists.txt).
//
// Fonts. DejaVu Sans with Japanese (Noto Sans CJK face 0) merged, built once
// per process and shared between harnesses; HarnessOptions::own_atlas gives a
// harness a private atlas for tests that change fonts.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "imgui.h"

namespace bw::test {

inline constexpr const char* DEJAVU_SANS_PATH = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* NOTO_CJK_PATH = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

struct HarnessOptions {
    ImVec2 display_size{1380.0f, 900.0f};
    float font_size = 16.0f;
    bool japanese = true;    // merge the Japanese glyphs of Noto Sans CJK
    bool own_atlas = false;  // a private font atlas instead of the shared one
};

struct ItemRect {
    ImVec2 min, max;
    ImVec2 center() const { return {(min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f}; }
    float width() const { return max.x - min.x; }
    float height() const { return max.y - min.y; }
};

struct ItemRecord {
    ImGuiID id = 0;
    std::string label;   // raw, with any "##" part
    ItemRect rect;
    int status_flags = 0;  // ImGuiItemStatusFlags_ of the frame (Checked, Opened, Edited, …)
    bool disabled = false;  // drawn inside BeginDisabled (greyed, not clickable)
    std::string window;    // name of the window drawing it
};

struct DrawnText {
    std::string text;
    ImVec2 pos;
    std::string window;
    bool in_tooltip = false;
    float width = -1.0f;  // the text's advance when the drawing code reported it
};

// A text as it reached the draw list.
struct PaintedText {
    std::string text;
    ImVec2 pos;
    float width = 0.0f;      // its advance (the widest line when it wraps)
    ImVec4 clip;             // the rectangle it was clipped to (x1, y1, x2, y2)
    bool fine_clip = false;  // clipped glyph by glyph: ImGui had found it too long for its box
    std::string window;
    bool in_tooltip = false;
};

// Does `query` find `label` under the rules above?
bool label_matches(std::string_view label, std::string_view query);

// Adds DejaVu Sans (with Japanese merged when asked and installed) to `atlas`;
// the atlas is left unbuilt. Also for tests that open a real window.
void add_test_fonts(ImFontAtlas* atlas, float size, bool japanese = true);

class UiHarness {
public:
    explicit UiHarness(HarnessOptions options = {});
    ~UiHarness();
    UiHarness(const UiHarness&) = delete;
    UiHarness& operator=(const UiHarness&) = delete;

    ImGuiContext* context() const { return context_; }
    ImGuiIO& io();
    // The window size from the next frame on (a resized window).
    void set_display_size(ImVec2 size) { options_.display_size = size; }

    // --- frames
    void set_ui(std::function<void()> draw);     // what every following frame draws
    void set_before_frame(std::function<void()> hook);  // runs before each NewFrame (font rebuilds)
    void frame(std::function<void()> draw);      // set_ui(draw), then one frame
    void frame();                                // one frame of the current UI
    void frames(int count);
    void advance(float seconds);                 // one frame lasting `seconds`
    float delta_time = 1.0f / 60.0f;
    int frame_count() const { return frame_count_; }

    // --- widgets of the last frame
    std::optional<ItemRecord> find_item(std::string_view label) const;
    std::vector<ItemRecord> find_items(std::string_view label) const;
    std::optional<ItemRect> item_rect(std::string_view label) const;
    const std::vector<ItemRecord>& items() const { return last_items_; }
    std::string describe_items() const;  // every label of the last frame, one a line

    // --- mouse by label (false when the label isn't found; the frames then don't run)
    bool hover(std::string_view label);
    bool click(std::string_view label, ImGuiMouseButton button = ImGuiMouseButton_Left);
    bool double_click(std::string_view label);
    bool drag(std::string_view label, ImVec2 delta);
    bool wheel(std::string_view label, float dy, float dx = 0.0f);

    // --- mouse by position
    void mouse_move(ImVec2 pos);                       // + one frame
    void mouse_down(ImGuiMouseButton button = 0);      // + one frame
    void mouse_up(ImGuiMouseButton button = 0);        // + one frame
    void click_at(ImVec2 pos, ImGuiMouseButton button = 0);
    void double_click_at(ImVec2 pos);
    void drag_from_to(ImVec2 from, ImVec2 to, int steps = 4);
    void wheel_at(ImVec2 pos, float dy, float dx = 0.0f);

    // --- keyboard
    // A chord such as ImGuiMod_Ctrl | ImGuiKey_S: modifiers and key go down in
    // one frame and up in the next; the press is seen in the first.
    void press(ImGuiKeyChord chord);
    void key_down(ImGuiKeyChord chord);  // + one frame
    void key_up(ImGuiKeyChord chord);    // + one frame
    void type_text(std::string_view utf8);  // into the focused widget, + one frame
    // Click a text field, move to the end of its text (Ctrl+End), type.
    bool type_into(std::string_view label, std::string_view utf8);
    // Click a text field, select all, type over it.
    bool replace_text(std::string_view label, std::string_view utf8);

    // --- drawn-text probe (last frame)
    const std::vector<DrawnText>& drawn_texts() const { return last_texts_; }
    bool saw_text(std::string_view fragment) const;  // any drawn text containing `fragment`
    // The last frame's texts joined in drawing order contain `text`, spaces
    // ignored on both sides (labels are drawn word by word, and the words
    // of a CJK line without spaces between them).
    bool saw_text_ignoring_spaces(std::string_view text) const;
    // The fragments that drew `shown` word by word (its words split at
    // spaces, in drawing order, either direction), as right-to-left labels
    // draw it; empty when no run of drawn texts shows exactly those words.
    std::vector<DrawnText> drawn_words(std::string_view shown) const;
    std::vector<std::string> tooltip_texts() const;
    const std::vector<PaintedText>& painted_texts() const { return last_painted_; }

    // Hook entry points (called through bw_item_hooks; not for tests).
    void on_item_add(ImGuiID id, ImVec2 min, ImVec2 max);
    void on_item_info(ImGuiID id, const char* label, int flags);
    void on_text_drawn(const char* begin, const char* end, ImVec2 pos, float width);
    void on_text_painted(PaintedText text);

private:
    void run_frame(float dt);
    void settle_double_click();
    bool found_or_report(std::string_view label) const;  // prints the last frame's labels on a miss
    bool press_item(std::string_view label, ImGuiMouseButton button);
    void move_onto(const ItemRecord& item, std::string_view label);

    HarnessOptions options_;
    ImGuiContext* context_ = nullptr;
    ImGuiContext* previous_context_ = nullptr;
    bool previous_was_harness_ = false;
    ImFontAtlas* own_atlas_ = nullptr;
    std::function<void()> ui_;
    std::function<void()> before_frame_;
    int frame_count_ = 0;
    double last_release_time_ = -1e9;

    struct Added {
        ImGuiID id;
        ItemRect rect;
    };
    std::vector<Added> added_;  // this frame's rects, by id, in draw order
    std::vector<ItemRecord> items_, last_items_;
    std::vector<DrawnText> texts_, last_texts_;
    std::vector<PaintedText> painted_, last_painted_;
};

}  // namespace bw::test
