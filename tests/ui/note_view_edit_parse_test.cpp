// The viewer of a long note in split view follows each key in the frame that
// takes it, parsing again only around the edit, and always shows exactly the
// blocks of a whole parse of the editor's text: through the real App::update
// in a headless ImGui context, with keys typed, lines joined and split, a
// code fence opened over the rest of the note and closed again, and an undo.
#include <gtest/gtest.h>

#include "app/app_fixture.h"
#include "markdown/block_parser.h"
#include "support/ui_harness.h"
#include "ui/note_view/note_view_state.h"

namespace bw::test {
namespace {

class NoteViewEditParse : public ::testing::Test {
protected:
    AppFixture fx;
    std::unique_ptr<App> app;
    std::unique_ptr<UiHarness> ui;

    void start(const std::string& body) {
        write_note_file(fx.workspace() / "long.md", "Long", body);
        fx.write_settings();
        app = fx.make();
        ui = std::make_unique<UiHarness>();
        ui->set_before_frame([this] { app->before_frame(); });
        ui->set_ui([this] { app->update(); });
        app->actions.push_back(act::OpenPath{fx.workspace() / "long.md", OpenMode::Editor});
        ui->frames(2);
        app->pane = Pane::Split;
        ui->frames(2);
        ASSERT_TRUE(app->current_note);
        wait_for_viewer_parse(note_view_state(*app));
        ui->frames(2);
        ASSERT_TRUE(viewer_blocks_current(note_view_state(*app)));
    }
    // The caret to a character index, the editor holding the keyboard.
    void caret_to(std::size_t at) {
        app->pending_selection = std::pair{at, at};
        ui->frames(2);
    }
    // The viewer shows the blocks of the editor's text as it is now.
    void expect_viewer_like_whole_parse(const std::string& what) {
        NoteViewState& s = note_view_state(*app);
        ASSERT_TRUE(viewer_blocks_current(s)) << what;
        const std::vector<Block> whole = parse_markdown(app->editor_text.str());
        ASSERT_EQ(s.parse->blocks.size(), whole.size()) << what;
        for (std::size_t i = 0; i < whole.size(); ++i) ASSERT_EQ(s.parse->blocks[i], whole[i]) << what << ": block " << i;
    }
};

std::string long_body() {
    std::string out;
    for (int i = 0; out.size() < BACKGROUND_PARSE_BYTES + 64 * 1024; ++i) {
        const std::string n = std::to_string(i);
        out += "## Section " + n + "\n\nThe keeper counts gulls " + n + ".\n\n- [ ] mend the net " + n +
               "\n- [x] paint\n\n| a | b |\n|---|---|\n| " + n + " | x |\n\n";
    }
    return out;
}

TEST_F(NoteViewEditParse, EachKeyInALongNoteIsShownInTheFrameThatTakesIt) {
    const std::string body = long_body();
    start(body);
    NoteViewState& s = note_view_state(*app);
    caret_to(body.find("The keeper counts gulls 40.") + 4);

    struct Step {
        const char* what;
        std::function<void()> keys;
    };
    const std::vector<Step> steps = {
        {"a word typed", [&] { ui->type_text("lonely "); }},
        {"a line split", [&] { ui->press(ImGuiKey_Enter); }},
        {"a heading made", [&] { ui->type_text("# "); }},
        {"the line joined again", [&] {
             ui->press(ImGuiKey_Backspace);
             ui->press(ImGuiKey_Backspace);
             ui->press(ImGuiKey_Backspace);
         }},
        {"a table row broken", [&] {
             caret_to(app->editor_text.str().find("|---|", app->editor_text.str().size() / 2));
             ui->press(ImGuiKey_Delete);
         }},
        {"undone", [&] { ui->press(ImGuiMod_Ctrl | ImGuiKey_Z); }},
    };
    for (const Step& step : steps) {
        step.keys();
        // No worker and no frame waited for: the frame that took the key
        // drew the viewer from the new text.
        EXPECT_FALSE(s.parse_job.valid()) << step.what;
        expect_viewer_like_whole_parse(step.what);
        if (HasFatalFailure()) return;
    }
}

// A fence opened high up turns the rest of the note into code: too much to
// parse within a key, so it is parsed beside the typing and shown once done;
// closing it again is shown alike.
TEST_F(NoteViewEditParse, AFenceOverTheRestOfTheNoteIsParsedBesideTheTyping) {
    const std::string body = long_body();
    start(body);
    NoteViewState& s = note_view_state(*app);
    caret_to(body.find("## Section 3\n"));
    for (const char* piece : {"```", "\n", "x"}) {
        if (piece == std::string("\n")) ui->press(ImGuiKey_Enter);
        else ui->type_text(piece);
        wait_for_viewer_parse(s);
        ui->frames(2);  // the frame that takes the parse, then the edits made meanwhile
        wait_for_viewer_parse(s);
        ui->frame();
        expect_viewer_like_whole_parse(std::string("after typing ") + piece);
        if (HasFatalFailure()) return;
    }
    EXPECT_EQ(s.parse->blocks.back().kind, BlockKind::CodeBlock);
}

}  // namespace
}  // namespace bw::test
