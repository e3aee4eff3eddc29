// The note editor widget driven headlessly: keys, text, mouse and the
// outside API, against the harness's real fonts (DejaVu Sans + Japanese).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"
#include "../theme/font_fixture.h"
#include "fonts/script_fonts.h"
#include "i18n/unicode.h"
#include "support/ui_harness.h"
#include "ui/widgets/text_editor.h"

namespace bw {
namespace {

constexpr float LINE_H = 20.0f;  // floor(16 × 1.3)
constexpr float PAD = 4.0f;

struct TextEditorWidget : ::testing::Test {
    test::UiHarness ui;
    TextEditorState editor;
    TextEditorOptions options;
    ImVec2 size{420, 300};
    TextEditorResult last;
    int changed_frames = 0;
    std::vector<EditorKeyCommand> commands;
    bool with_search = false;  // another text field, drawn after the editor
    char search[64] = "";
    bool with_buttons = false;  // a button drawn before the editor and one after it
    int before_presses = 0;
    int after_presses = 0;

    void SetUp() override {
        ui.set_ui([this] {
            ImGui::SetNextWindowPos({0, 0});
            ImGui::SetNextWindowSize({900, 800});
            ImGui::Begin("Main", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove);
            if (with_buttons && ImGui::Button("Before")) ++before_presses;
            last = text_editor("##bw-editor", editor, size, options);
            if (last.changed) ++changed_frames;
            if (last.command != EditorKeyCommand::None) commands.push_back(last.command);
            if (with_search) ImGui::InputText("Search", search, sizeof search);
            if (with_buttons && ImGui::Button("After")) ++after_presses;
            ImGui::End();
        });
        ui.frame();
    }

    void load(std::string_view text) {
        text_editor_load(editor, text);
        ui.frame();
    }
    // Focus from the API (no click, so the caret stays); two frames so the
    // shortcut routes are claimed.
    void activate() {
        text_editor_focus(editor);
        ui.frames(2);
        ASSERT_TRUE(last.active);
    }
    void type_each(std::string_view chars) {
        for (char c : chars) ui.type_text(std::string(1, c));
    }
    const std::string& text() const { return text_editor_text(editor); }
    using Sel = std::pair<std::size_t, std::size_t>;

    ImVec2 origin() {
        auto rect = ui.item_rect("##bw-editor");
        EXPECT_TRUE(rect.has_value());
        return rect ? ImVec2(rect->min.x + PAD, rect->min.y + PAD) : ImVec2(0, 0);
    }
    // A point on visual line `line` (of the view), after the text `prefix`.
    ImVec2 at(int line, const char* prefix, float nudge = 1.0f) {
        ImVec2 o = origin();
        float x = ImGui::GetFont()->CalcTextSizeA(ImGui::GetFontSize(), FLT_MAX, 0, prefix).x;
        return {o.x + x + nudge, o.y + line * LINE_H + LINE_H / 2};
    }
    float text_width(const std::string& s) {
        return ImGui::GetFont()->CalcTextSizeA(ImGui::GetFontSize(), FLT_MAX, 0, s.c_str()).x;
    }
    std::vector<std::string> shown_lines() {
        std::vector<std::string> out;
        for (const auto& t : ui.drawn_texts()) out.push_back(t.text);
        return out;
    }
};

TEST_F(TextEditorWidget, TypesDeletesAndMovesOverMultibyteCharacters) {
    activate();
    ui.type_text("日本語");
    ui.type_text("e\xCC\x81");  // e with a combining acute
    EXPECT_EQ(text(), "日本語e\xCC\x81");
    EXPECT_EQ(last.selection, (Sel{5, 5}));
    ui.press(ImGuiKey_Backspace);
    EXPECT_EQ(text(), "日本語") << "Backspace removes the mark with its base";
    ui.type_text("👍🏽");
    EXPECT_EQ(last.selection, (Sel{5, 5})) << "indices count characters, not bytes";
    ui.press(ImGuiKey_LeftArrow);
    EXPECT_EQ(last.selection, (Sel{3, 3})) << "the emoji and its modifier are one step";
    ui.press(ImGuiMod_Shift | ImGuiKey_LeftArrow);
    EXPECT_EQ(last.selection, (Sel{2, 3}));
    ui.type_text("x");
    EXPECT_EQ(text(), "日本x👍🏽");
    ui.press(ImGuiKey_Delete);
    EXPECT_EQ(text(), "日本x");
    ui.press(ImGuiMod_Ctrl | ImGuiKey_Home);
    ui.press(ImGuiKey_Delete);
    EXPECT_EQ(text(), "本x");
    EXPECT_GT(changed_frames, 0);
}

TEST_F(TextEditorWidget, EnterTabAndShiftTabAreReportedNotInserted) {
    load("- [ ] buy milk");
    activate();
    ui.press(ImGuiMod_Ctrl | ImGuiKey_End);
    ui.press(ImGuiKey_Enter);
    ui.press(ImGuiKey_Tab);
    ui.press(ImGuiMod_Shift | ImGuiKey_Tab);
    ui.press(ImGuiKey_KeypadEnter);
    ui.press(ImGuiMod_Shift | ImGuiKey_Enter);
    ui.press(ImGuiMod_Ctrl | ImGuiKey_Enter);  // not one of the commands
    EXPECT_EQ(commands, (std::vector<EditorKeyCommand>{EditorKeyCommand::Enter, EditorKeyCommand::Tab,
                                                       EditorKeyCommand::ShiftTab, EditorKeyCommand::Enter,
                                                       EditorKeyCommand::Enter}));
    EXPECT_EQ(text(), "- [ ] buy milk");
    EXPECT_EQ(changed_frames, 0);
    EXPECT_TRUE(last.active) << "Tab and Shift+Tab must not move the focus away";
    EXPECT_EQ(last.selection, (Sel{14, 14}));
}

TEST_F(TextEditorWidget, EscapeNeverChangesTheText) {
    load("note");
    activate();
    ui.press(ImGuiMod_Ctrl | ImGuiKey_End);
    ui.type_text(" typed");
    ui.press(ImGuiKey_Escape);
    ui.frames(2);
    EXPECT_EQ(text(), "note typed");
}

TEST_F(TextEditorWidget, OutsideReplacementWhileActiveKeepsTextAndSelection) {
    activate();
    ui.type_text("abc");
    int before = changed_frames;
    // What a formatting command does between frames.
    text_editor_replace(editor, "**abc**");
    text_editor_set_selection(editor, 2, 5);
    ui.frame();
    EXPECT_EQ(text(), "**abc**");
    EXPECT_EQ(last.selection, (Sel{2, 5}));
    EXPECT_EQ(changed_frames, before) << "an outside change is not a user edit";
    EXPECT_TRUE(last.active);
    ui.type_text("X");
    EXPECT_EQ(text(), "**X**");
    ui.press(ImGuiMod_Ctrl | ImGuiKey_Z);
    EXPECT_EQ(text(), "**abc**");
    EXPECT_EQ(last.selection, (Sel{2, 5}));
    ui.press(ImGuiMod_Ctrl | ImGuiKey_Z);
    EXPECT_EQ(text(), "abc") << "the formatting command itself can be undone";
    ui.press(ImGuiMod_Ctrl | ImGuiMod_Shift | ImGuiKey_Z);
    EXPECT_EQ(text(), "**abc**");
    ui.press(ImGuiMod_Ctrl | ImGuiKey_Y);
    EXPECT_EQ(text(), "**X**");
}

TEST_F(TextEditorWidget, UndoCoalescesTypingAndBelongsToOneNote) {
    activate();
    type_each("hello world");
    ui.press(ImGuiMod_Ctrl | ImGuiKey_Z);
    EXPECT_EQ(text(), "hello ");
    ui.press(ImGuiMod_Ctrl | ImGuiKey_Z);
    EXPECT_EQ(text(), "");
    ui.press(ImGuiMod_Ctrl | ImGuiKey_Y);
    EXPECT_EQ(text(), "hello ");

    load("another note");  // a note switch
    activate();
    ui.press(ImGuiMod_Ctrl | ImGuiKey_Z);
    EXPECT_EQ(text(), "another note") << "undo never brings the previous note's text into this one";
    ui.press(ImGuiMod_Ctrl | ImGuiKey_Y);
    EXPECT_EQ(text(), "another note") << "nor does redo";
    EXPECT_EQ(last.selection, (Sel{0, 0}));
}

TEST_F(TextEditorWidget, MouseClickDragDoubleClickAndShiftClick) {
    load("alpha beta gamma\nsecond line");
    ui.click_at(at(0, "alp"));
    EXPECT_TRUE(last.active);
    EXPECT_EQ(last.selection, (Sel{3, 3}));
    EXPECT_EQ(ImGui::GetMouseCursor(), ImGuiMouseCursor_TextInput);

    ui.drag_from_to(at(0, ""), at(0, "alpha beta gamma", 30));
    EXPECT_EQ(last.selection, (Sel{0, 16}));

    ui.double_click_at(at(0, "alpha be"));
    EXPECT_EQ(last.selection, (Sel{6, 10}));

    ui.key_down(ImGuiMod_Shift);
    ui.click_at(at(1, "sec"));
    ui.key_up(ImGuiMod_Shift);
    EXPECT_EQ(last.selection, (Sel{6, 20}));
    EXPECT_EQ(text(), "alpha beta gamma\nsecond line");
}

// Focus moves between the editor and another text field by clicking, and
// typing goes only to the focused one.
TEST_F(TextEditorWidget, ClickMovesFocusBetweenFields) {
    with_search = true;
    load("body");
    ASSERT_TRUE(ui.click("Search"));
    ui.type_text("q");
    EXPECT_FALSE(last.active);
    EXPECT_STREQ(search, "q");
    ui.click_at(at(0, "body", 20));
    EXPECT_TRUE(last.active);
    ui.frame();
    ui.type_text("!");
    EXPECT_EQ(text(), "body!");
    EXPECT_STREQ(search, "q");
}

TEST_F(TextEditorWidget, DraggingPastTheBottomScrollsAndExtends) {
    std::string many;
    for (int i = 0; i < 200; ++i) many += "line " + std::to_string(i) + "\n";
    load(many);
    ImVec2 start = at(0, "");
    auto rect = ui.item_rect("##bw-editor");
    ASSERT_TRUE(rect);
    ImVec2 below(start.x, rect->max.y + 40);
    ui.mouse_move(start);
    ui.mouse_down();
    ui.mouse_move(below);
    ui.frames(30);
    ui.mouse_up();
    EXPECT_EQ(last.selection.first, 0u);
    EXPECT_GT(last.selection.second, many.find("line 20\n")) << "the selection went past the first view";
    EXPECT_FALSE(ui.saw_text("line 0")) << "the view scrolled";
}

TEST_F(TextEditorWidget, ClipboardCopyCutAndPaste) {
    load("abc");
    activate();
    ui.press(ImGuiMod_Ctrl | ImGuiKey_A);
    ui.press(ImGuiMod_Ctrl | ImGuiKey_C);
    ui.press(ImGuiMod_Ctrl | ImGuiKey_End);
    ui.press(ImGuiMod_Ctrl | ImGuiKey_V);
    EXPECT_EQ(text(), "abcabc");
    ui.press(ImGuiMod_Shift | ImGuiKey_Home);
    ui.press(ImGuiMod_Ctrl | ImGuiKey_X);
    EXPECT_EQ(text(), "");
    EXPECT_STREQ(ImGui::GetClipboardText(), "abcabc");
}

TEST_F(TextEditorWidget, NulAndInvalidBytesSurviveARoundTrip) {
    const std::string note("a\0b\xFF", 4);
    load(note);
    activate();
    ui.frames(2);
    EXPECT_EQ(text(), note) << "showing the note changes nothing";
    ui.press(ImGuiMod_Ctrl | ImGuiKey_End);
    ui.type_text("c");
    EXPECT_EQ(text(), std::string("a\0b\xFF" "c", 5));
}

// The clipboard takes a C string: cutting text with a NUL byte must not lose
// what follows the NUL.
TEST_F(TextEditorWidget, CutAndPasteAcrossANulByteKeepsTheRest) {
    load(std::string("a\0bc", 4));
    activate();
    ui.press(ImGuiMod_Ctrl | ImGuiKey_A);
    ui.press(ImGuiMod_Ctrl | ImGuiKey_X);
    EXPECT_EQ(text(), "");
    ui.press(ImGuiMod_Ctrl | ImGuiKey_V);
    EXPECT_EQ(text(), "a\xEF\xBF\xBD" "bc");
}

// Keys and typed characters that arrive within one frame (a slow frame, a
// fast typist) act in the order they came.
TEST_F(TextEditorWidget, KeysAndTextQueuedInOneFrameKeepTheirOrder) {
    activate();
    EXPECT_TRUE(ui.io().WantTextInput) << "the toolkit knows a text field is being edited";
    ImGuiIO& io = ui.io();
    io.AddInputCharactersUTF8("ab");
    io.AddKeyEvent(ImGuiKey_Backspace, true);
    io.AddKeyEvent(ImGuiKey_Backspace, false);
    io.AddInputCharactersUTF8("c");
    io.AddKeyEvent(ImGuiKey_LeftArrow, true);
    io.AddKeyEvent(ImGuiKey_LeftArrow, false);
    io.AddInputCharactersUTF8("d");
    ui.frames(8);
    EXPECT_EQ(text(), "adc");
}

// In a note with CRLF line ends, End, a click past the line's end and
// Backspace at a line start treat CR LF as one line end.
TEST_F(TextEditorWidget, CrlfLineEndsStayWholeWhileEditing) {
    load("one\r\ntwo\r\n");
    activate();
    ui.press(ImGuiKey_End);
    ui.type_text("!");
    ui.click_at(at(1, "two", 40));
    ui.type_text("?");
    EXPECT_EQ(text(), "one!\r\ntwo?\r\n");
    ui.press(ImGuiKey_Home);
    ui.press(ImGuiKey_Backspace);
    EXPECT_EQ(text(), "one!two?\r\n");
}

TEST_F(TextEditorWidget, ReadOnlyAllowsSelectingAndCopyingOnly) {
    options.read_only = true;
    load("fixed");
    activate();
    ui.type_text("x");
    ui.press(ImGuiKey_Backspace);
    ui.press(ImGuiKey_Enter);
    ui.press(ImGuiMod_Ctrl | ImGuiKey_A);
    ui.press(ImGuiMod_Ctrl | ImGuiKey_X);
    EXPECT_EQ(text(), "fixed");
    EXPECT_TRUE(commands.empty());
    EXPECT_STREQ(ImGui::GetClipboardText(), "fixed");
    // Nor paste, Delete, Tab or undoing a change made from outside.
    text_editor_replace(editor, "fixed!");
    ui.frame();
    ui.press(ImGuiMod_Ctrl | ImGuiKey_End);
    ui.press(ImGuiMod_Ctrl | ImGuiKey_V);
    ui.press(ImGuiMod_Ctrl | ImGuiKey_Z);
    ui.press(ImGuiKey_Home);
    ui.press(ImGuiKey_Delete);
    ui.press(ImGuiKey_Tab);
    EXPECT_EQ(text(), "fixed!");
    EXPECT_TRUE(commands.empty());
}

// An icon font's symbol typed or pasted into a note may share its code point
// with a glyph of a shaping face: it is drawn as the missing-glyph box, never
// as that unrelated glyph, and the note keeps the character.
TEST_F(TextEditorWidget, PrivateUseCharactersOfShapedGlyphsDrawAsTheFallback) {
    script_fonts_once(test::test_fonts());
    char32_t owned = 0;
    {
        ShapeFacesReader reader;
        ASSERT_FALSE(reader.faces().empty());
        owned = reader.faces().front().pua_base + 1;
    }
    ASSERT_GE(owned, PUA_BMP_START);
    ASSERT_LE(owned, PUA_BMP_END);
    std::string raw = "icon ";
    text::append_utf8(raw, owned);
    raw += " end";
    load(raw);
    ui.frame();
    std::string shown = "icon ";
    text::append_utf8(shown, ImGui::GetFont()->FallbackChar);
    shown += " end";
    EXPECT_EQ(shown_lines(), std::vector<std::string>{shown});
    EXPECT_EQ(text(), raw);
}

TEST_F(TextEditorWidget, PlaceholderWhileEmpty) {
    options.placeholder = "Write Markdown here.";
    ui.frame();
    EXPECT_TRUE(ui.saw_text("Write Markdown here."));
    activate();
    ui.type_text("a");
    EXPECT_FALSE(ui.saw_text("Write Markdown here."));
}

// Long lines, CJK lines and one unbroken 10,000-character word at several
// widths: every shown line fits the field and the lines join back into the text.
TEST_F(TextEditorWidget, WrapsToTheFieldWidth) {
    const std::string english =
        "Soft wrapping keeps long lines readable: this sentence is much longer than the field is wide.";
    const std::string japanese = "日本語の文章は単語の間に空白がないので、文字と文字の間で折り返します。";
    std::string word;
    for (int i = 0; i < 10000; ++i) word += static_cast<char>('a' + i % 26);
    for (float width : {180.0f, 260.0f, 420.0f}) {
        size = {width, 2000};
        for (const std::string& para : {english, japanese, word}) {
            load(para);
            float wrap = width - ImGui::GetStyle().ScrollbarSize - 2 * PAD - 1;
            std::string joined;
            std::vector<std::string> lines = shown_lines();
            ASSERT_GT(lines.size(), 1u) << width;
            for (const std::string& line : lines) {
                std::string trimmed = line;
                while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
                EXPECT_LE(text_width(trimmed), wrap + 0.01f) << line;
                joined += line;
            }
            if (para != word) EXPECT_EQ(joined, para) << width;
            else EXPECT_EQ(joined, para.substr(0, joined.size())) << "the visible part of the word";
        }
    }
}

// Glyphs loaded into the font after a paragraph was wrapped (fonts load
// their glyphs on demand) wrap it again with their real widths.
TEST_F(TextEditorWidget, GlyphsAddedToTheFontWrapAgain) {
    load("\uE000\uE000\uE000\uE000");  // a private-use character the test fonts lack
    ui.io();  // makes the harness's context current
    ImFont* font = ImGui::GetFont();
    ASSERT_EQ(font->FindGlyphNoFallback(0xE000), nullptr);
    ASSERT_EQ(shown_lines().size(), 1u);
    font->AddGlyph(nullptr, 0xE000, 0, 0, 0, 0, 0, 0, 0, 0, 150.0f);
    font->BuildLookupTable();
    ui.frame();
    EXPECT_EQ(shown_lines().size(), 2u) << "two 150-point glyphs per line of the field";
}

// A 4 MiB note: a frame lays out only the paragraphs it shows, also after
// jumping to the middle and typing there.
TEST_F(TextEditorWidget, LargeNoteLaysOutOnlyVisibleLines) {
    std::string note;
    char head[32];
    for (int i = 0; note.size() < (4u << 20); ++i) {
        std::snprintf(head, sizeof head, "para %06d ", i);
        note += head;
        note += "lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor 日本語のテキスト.\n";
    }
    load(note);
    const std::size_t visible_lines = static_cast<std::size_t>(size.y / LINE_H) + 1;
    EditorLayout& layout = editor.core.layout;

    layout.paragraphs_wrapped = 0;
    ui.frame();
    EXPECT_EQ(layout.paragraphs_wrapped, 0u) << "a still frame reuses the cached wrap";

    const std::size_t middle = note.find("para 020000 ");
    ASSERT_NE(middle, std::string::npos);
    const std::size_t middle_char = text::char_count(std::string_view(note).substr(0, middle));
    text_editor_set_selection(editor, middle_char, middle_char);
    activate();
    EXPECT_TRUE(ui.saw_text("para 020000"));
    EXPECT_LE(layout.paragraphs_wrapped, visible_lines);

    layout.paragraphs_wrapped = 0;
    layout.chars_wrapped = 0;
    ui.type_text("Z");
    EXPECT_EQ(text().substr(middle, 12), "Zpara 020000");
    EXPECT_LE(layout.paragraphs_wrapped, 1u) << "only the edited paragraph is wrapped again";
    EXPECT_LT(layout.chars_wrapped, 1000u);
}

// A narrower field (a dragged split divider) wraps again and keeps the caret
// in view while typing; a CRLF line end draws nothing.
TEST_F(TextEditorWidget, WidthChangeKeepsTheViewAndCrlfStaysInvisible) {
    std::string note;
    for (int i = 0; i < 400; ++i)
        note += "entry " + std::to_string(i) + " with enough words to wrap over several lines of the field\r\n";
    load(note);
    const std::size_t target = text::char_count(std::string_view(note).substr(0, note.find("entry 300 ")));
    text_editor_set_selection(editor, target, target);
    activate();
    ASSERT_TRUE(ui.saw_text("entry 300 "));
    size.x = 260;
    ui.frames(2);
    EXPECT_TRUE(ui.saw_text("entry 300 "));
    for (const std::string& line : shown_lines()) EXPECT_EQ(line.find('\r'), std::string::npos);
    EXPECT_EQ(text(), note);
}

TEST_F(TextEditorWidget, PageDownMovesAPageAndTheWheelScrolls) {
    std::string many;
    for (int i = 0; i < 500; ++i) many += "row " + std::to_string(i) + "\n";
    load(many);
    activate();
    ui.press(ImGuiKey_PageDown);
    std::size_t caret = last.selection.first;
    EXPECT_GT(caret, many.find("row 10\n"));
    EXPECT_LT(caret, many.find("row 20\n"));
    EXPECT_TRUE(ui.saw_text(many.substr(caret, many.find('\n', caret) - caret)));

    ui.press(ImGuiMod_Ctrl | ImGuiKey_Home);
    EXPECT_TRUE(ui.saw_text("row 0"));
    ASSERT_TRUE(ui.wheel("##bw-editor", -5.0f));
    ui.frame();
    EXPECT_FALSE(ui.saw_text("row 0"));
}

// While the field has the keyboard the rest of the window still takes the
// pointer: buttons drawn before and after it, and its own scroll bar (which
// gives the keyboard back when released). A click on empty space ends the
// editing, so later keys no longer land in the note.
TEST_F(TextEditorWidget, OtherWidgetsTakeClicksWhileTheFieldHasTheKeyboard) {
    with_buttons = true;
    std::string many;
    for (int i = 0; i < 100; ++i) many += "row " + std::to_string(i) + "\n";
    load(many);
    for (const char* button : {"Before", "After"}) {
        ui.click_at(at(0, "ro"));
        ASSERT_TRUE(last.active) << button;
        ASSERT_TRUE(ui.click(button));
        EXPECT_FALSE(last.active) << button;
    }
    EXPECT_EQ(before_presses, 1);
    EXPECT_EQ(after_presses, 1);

    ui.click_at(at(0, "ro"));
    ImGuiWindow* field = ImGui::GetCurrentContext()->ActiveIdWindow;
    ASSERT_NE(field, nullptr);
    ImRect bar = ImGui::GetWindowScrollbarRect(field, ImGuiAxis_Y);
    ImVec2 grab(bar.GetCenter().x, bar.Min.y + 5);
    ui.drag_from_to(grab, ImVec2(grab.x, grab.y + 120));
    ui.frame();
    EXPECT_FALSE(ui.saw_text("row 0")) << "the scroll bar moved the view";
    EXPECT_TRUE(last.active) << "the caret is still in the field";
    ui.type_text("!");
    EXPECT_EQ(text(), "ro!w 0\n" + many.substr(6));

    ui.click_at({700, 700});  // empty space of the window
    EXPECT_FALSE(last.active);
    ui.type_text("?");
    ui.press(ImGuiKey_Backspace);
    EXPECT_EQ(text(), "ro!w 0\n" + many.substr(6));
}

// An empty note takes every key and click without harm, and Page Up/Down on
// a short note end at its start and its end.
TEST_F(TextEditorWidget, EmptyNoteAndPageKeysAtTheEnds) {
    load("");
    activate();
    const ImGuiKeyChord keys[] = {ImGuiKey_PageUp,     ImGuiKey_PageDown,
                                  ImGuiKey_UpArrow,    ImGuiKey_DownArrow,
                                  ImGuiKey_LeftArrow,  ImGuiKey_RightArrow,
                                  ImGuiKey_Home,       ImGuiKey_End,
                                  ImGuiKey_Backspace,  ImGuiKey_Delete,
                                  ImGuiMod_Ctrl | ImGuiKey_LeftArrow, ImGuiMod_Ctrl | ImGuiKey_RightArrow,
                                  ImGuiMod_Shift | ImGuiKey_End, ImGuiMod_Ctrl | ImGuiKey_A,
                                  ImGuiMod_Ctrl | ImGuiKey_X, ImGuiMod_Ctrl | ImGuiKey_C,
                                  ImGuiMod_Ctrl | ImGuiKey_Z, ImGuiMod_Ctrl | ImGuiKey_Y};
    for (ImGuiKeyChord key : keys) {
        ui.press(key);
        EXPECT_EQ(last.selection, (Sel{0, 0})) << key;
    }
    ui.double_click_at(at(0, ""));
    ui.drag_from_to(at(0, ""), at(3, "", 50));
    EXPECT_EQ(text(), "");
    EXPECT_EQ(last.selection, (Sel{0, 0}));
    EXPECT_EQ(changed_frames, 0);

    load("one\ntwo\nthree");
    activate();
    ui.press(ImGuiKey_PageUp);
    EXPECT_EQ(last.selection, (Sel{0, 0}));
    ui.press(ImGuiKey_PageDown);
    ui.press(ImGuiKey_PageDown);
    EXPECT_EQ(last.selection, (Sel{13, 13}));
    ui.press(ImGuiMod_Shift | ImGuiKey_PageUp);
    ui.press(ImGuiMod_Shift | ImGuiKey_PageUp);
    EXPECT_EQ(last.selection, (Sel{0, 13}));
}

TEST_F(TextEditorWidget, DraggingPastTheTopScrollsAndExtends) {
    std::string many;
    for (int i = 0; i < 200; ++i) many += "line " + std::to_string(i) + "\n";
    load(many);
    const std::size_t target = many.find("line 100\n");
    text_editor_set_selection(editor, target, target);
    activate();
    ASSERT_TRUE(ui.saw_text("line 100"));
    auto rect = ui.item_rect("##bw-editor");
    ASSERT_TRUE(rect);
    ImVec2 start = at(5, "li");
    ui.mouse_move(start);
    ui.mouse_down();
    ui.mouse_move(ImVec2(start.x, rect->min.y - 40));
    ui.frames(400);
    ui.mouse_up();
    EXPECT_EQ(last.selection.first, 0u);
    EXPECT_GT(last.selection.second, many.find("line 80\n")) << "anchored where the drag began";
    EXPECT_TRUE(ui.saw_text("line 0"));
}

// A selection over several wrapped lines survives a width change, extends
// from its caret, and copies and deletes exactly its characters.
TEST_F(TextEditorWidget, SelectionOverWrappedLinesSurvivesAWidthChange) {
    const std::string para =
        "alpha beta gamma delta 日本語の文章 epsilon zeta eta theta iota kappa lambda mu nu xi omicron pi rho sigma tau";
    load(para);
    activate();
    size.x = 220;
    ui.frame();
    ui.press(ImGuiMod_Shift | ImGuiKey_DownArrow);
    ui.press(ImGuiMod_Shift | ImGuiKey_DownArrow);
    ui.press(ImGuiMod_Shift | ImGuiKey_End);
    const Sel sel = last.selection;
    ASSERT_EQ(sel.first, 0u);
    ASSERT_GT(sel.second, 40u) << "three visual lines";
    size.x = 160;
    ui.frames(2);
    EXPECT_EQ(last.selection, sel);
    ui.press(ImGuiMod_Shift | ImGuiKey_RightArrow);
    EXPECT_EQ(last.selection, (Sel{0, sel.second + 1}));
    ui.press(ImGuiMod_Ctrl | ImGuiKey_C);
    const std::u32string chars = text::to_u32(para);
    EXPECT_EQ(ImGui::GetClipboardText(), text::to_utf8(chars.substr(0, sel.second + 1)));
    ui.press(ImGuiKey_Delete);
    EXPECT_EQ(text(), text::to_utf8(chars.substr(sel.second + 1)));
}

// A double-click selects the run of one kind around the pointer: a word, a
// run of punctuation, or one script's run in Japanese text.
TEST_F(TextEditorWidget, DoubleClickSelectsPunctuationAndCjkRuns) {
    load("日本語のテキスト、hello!!! world");
    struct Case {
        const char* before;  // text left of the click
        Sel selected;
    };
    const Case cases[] = {
        {"日", {0, 3}},  {"日本語のテ", {4, 8}}, {"日本語のテキスト", {8, 9}},
        {"日本語のテキスト、hello!", {14, 17}}, {"日本語のテキスト、hello!!! wor", {18, 23}},
    };
    for (const Case& k : cases) {
        ui.double_click_at(at(0, k.before));
        EXPECT_EQ(last.selection, k.selected) << k.before;
    }
}

// Pasted text that is not valid UTF-8 comes in as U+FFFD; the caret counts
// the characters inserted.
TEST_F(TextEditorWidget, PastedInvalidBytesBecomeReplacementCharacters) {
    load("ab");
    activate();
    ImGui::SetClipboardText("x\xFF\xC3y");
    ui.press(ImGuiMod_Ctrl | ImGuiKey_End);
    ui.press(ImGuiMod_Ctrl | ImGuiKey_V);
    EXPECT_EQ(text(), "abx\xEF\xBF\xBD\xEF\xBF\xBDy");
    EXPECT_EQ(last.selection, (Sel{6, 6}));
}

}  // namespace
}  // namespace bw
