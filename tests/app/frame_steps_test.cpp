// The frame's steps with a fake clock: autosave timing and retry, the
// outside-change matrix, job replies, the toast's opacity and life, the
// font and theme rebuild requests, and when the App asks for frames.
#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <vector>

#include "app/autosave.h"
#include "app/dispatch.h"
#include "app/frame_steps.h"
#include "app/note_lifecycle.h"
#include "app_fixture.h"

namespace bw {
namespace {

using namespace std::chrono_literals;
using test::AppFixture;
using test::edit_open_note;
using test::write_note_file;

struct Frame : ::testing::Test {
    AppFixture f;
    std::unique_ptr<App> app;
    void SetUp() override {
        write_note_file(f.workspace() / "a.md", "Alpha", "alpha body\n");
        write_note_file(f.workspace() / "b.md", "Beta", "beta body\n");
        f.write_settings();
        app = f.make();
        apply_action(*app, act::OpenPath{ws("a.md"), OpenMode::Editor});
        ASSERT_TRUE(app->current_note);
    }
    std::filesystem::path ws(const std::string& rel) const { return f.workspace() / rel; }
    // Another program writes the file, with a modification time the
    // signature (whole seconds) can't miss.
    void outside_write(const std::string& rel, const std::string& body, int seconds_later = 10) {
        write_note_file(ws(rel), "Outside", body);
        std::filesystem::last_write_time(ws(rel), std::filesystem::file_time_type::clock::now() +
                                                      std::chrono::seconds(seconds_later));
    }
    std::vector<std::filesystem::path> trash() const {
        std::vector<std::filesystem::path> out;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(ws(".trash"), ec)) out.push_back(e.path());
        return out;
    }
};

TEST_F(Frame, AutosaveStrictlyAfterTheDelayAndPostponedByEdits) {
    edit_open_note(*app, "one\n");
    f.advance(1200ms);
    autosave_step(*app);
    EXPECT_TRUE(app->dirty);  // exactly the delay: not yet
    f.advance(1ms);
    autosave_step(*app);
    EXPECT_FALSE(app->dirty);

    edit_open_note(*app, "two\n");
    f.advance(1000ms);
    edit_open_note(*app, "three\n");  // typing again postpones the save
    f.advance(1000ms);
    autosave_step(*app);
    EXPECT_TRUE(app->dirty);
    f.advance(201ms);
    autosave_step(*app);
    EXPECT_FALSE(app->dirty);
    EXPECT_NE(test::read_file(ws("a.md")).find("three"), std::string::npos);
}

TEST_F(Frame, AutosaveRetriesAfterAFailure) {
    apply_action(*app, act::MoveNote{ws("sub")});
    ASSERT_EQ(app->current_note->rel_path, "sub/a.md");
    edit_open_note(*app, "keep trying\n");
    std::filesystem::remove_all(ws("sub"));
    test::write_file(ws("sub"), "a file now");
    f.advance(2s);
    autosave_step(*app);
    EXPECT_TRUE(app->dirty);
    EXPECT_TRUE(app->status->text.starts_with("Save failed: "));
    std::filesystem::remove(ws("sub"));
    std::filesystem::create_directories(ws("sub"));
    f.advance(16ms);
    autosave_step(*app);
    EXPECT_TRUE(app->dirty);  // the retry waits its second
    f.advance(1000ms);
    autosave_step(*app);
    EXPECT_FALSE(app->dirty);
    EXPECT_NE(test::read_file(ws("sub/a.md")).find("keep trying"), std::string::npos);
}

// The open note a.md can't be written while a folder holds the name its
// save writes through (a.md.tmp{pid}): every save fails, also as root, and
// the file stays where it is.
struct FailingSave : Frame {
    std::filesystem::path blocker() const { return ws("a.md.tmp" + std::to_string(::getpid())); }
    void SetUp() override {
        Frame::SetUp();
        block();
        app->status.reset();
    }
    void block() { test::write_file(blocker() / "in the way", "x"); }
    void make_writable() { std::filesystem::remove_all(blocker()); }
    // One frame's autosave; true when it tried to write (a failure says so
    // in a fresh toast).
    bool frame() {
        const std::optional<Instant> before = app->status ? std::optional(app->status->set_at) : std::nullopt;
        autosave_step(*app);
        return app->status && app->status->set_at != before && app->status->text.starts_with("Save failed: ");
    }
};

// Frames come every 50 ms for 2 minutes while the save keeps failing: the
// attempts come 1 s apart, then twice as far apart each time, at most 30 s.
TEST_F(FailingSave, RetriesWaitLongerAfterEachFailure) {
    edit_open_note(*app, "kept in memory\n");
    std::vector<Instant> attempts;
    for (int i = 0; i < 2400; ++i) {
        f.advance(50ms);
        if (frame()) attempts.push_back(f.now());
    }
    // At 1.25 s (the autosave), then 1, 2, 4, 8, 16, 30 and 30 s later.
    ASSERT_EQ(attempts.size(), 8u);
    const std::chrono::milliseconds waits[] = {1000ms, 2000ms, 4000ms, 8000ms, 16000ms, 30000ms, 30000ms};
    for (std::size_t i = 0; i + 1 < attempts.size() && i < std::size(waits); ++i) {
        SCOPED_TRACE(i);
        const auto gap = attempts[i + 1] - attempts[i];
        EXPECT_GE(gap, waits[i]);
        EXPECT_LT(gap, waits[i] + 50ms);
    }
    EXPECT_TRUE(app->dirty);
    EXPECT_EQ(app->editor_text, "kept in memory\n");
    // Between attempts the window sleeps until the next one is due: at
    // 122.25 s, the last wait being 30 s.
    app->status.reset();
    EXPECT_EQ(next_frame_in(*app), std::optional<AppClock::duration>(2250ms));
}

// After a failure, an edit, Ctrl+S, opening another note or closing the
// window tries to write at once rather than at the retry time; with the
// folder writable again the text is saved.
TEST_F(FailingSave, EditSaveOpenAndCloseTryAtOnce) {
    struct Case {
        const char* name;
        std::function<void(App&)> act;
    };
    const std::vector<Case> cases = {
        {"edit", [](App& a) { edit_open_note(a, "kept in memory, and more\n"); autosave_step(a); }},
        {"Ctrl+S", [](App& a) { apply_action(a, act::Save{}); }},
        {"open another note", [&](App& a) { ASSERT_TRUE(test::open_listed_note(a, ws("b.md"))); }},
        {"close", [](App& a) { EXPECT_FALSE(app_exit_hook(a)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (app->current_note->rel_path != "a.md") ASSERT_TRUE(test::open_listed_note(*app, ws("a.md")));
        block();
        edit_open_note(*app, "kept in memory\n");
        f.advance(1300ms);
        ASSERT_TRUE(frame());  // failed: the next try is a second away
        EXPECT_FALSE(autosave_due(*app));
        make_writable();
        f.advance(10ms);
        c.act(*app);
        EXPECT_FALSE(app->dirty);
        EXPECT_NE(test::read_file(ws("a.md")).find("kept in memory"), std::string::npos);
    }
}

// The "Save failed" toast goes as soon as a save succeeds, whatever made
// it; a message about something else stays.
TEST_F(FailingSave, ASuccessfulSaveTakesTheFailureToastAway) {
    edit_open_note(*app, "kept in memory\n");
    f.advance(1300ms);
    ASSERT_TRUE(frame());
    make_writable();
    f.advance(1000ms);
    autosave_step(*app);
    EXPECT_FALSE(app->dirty);
    EXPECT_FALSE(app->status) << app->status->text;

    // By hand: the failure goes and "Saved" takes its place.
    block();
    edit_open_note(*app, "second round\n");
    apply_action(*app, act::Save{});
    ASSERT_TRUE(app->status && app->status->text.starts_with("Save failed: "));
    make_writable();
    apply_action(*app, act::Save{});
    ASSERT_TRUE(app->status);
    EXPECT_EQ(app->status->text, "Saved");

    // Another message is not the save's to take away.
    set_status_str(*app, "Copied to clipboard");
    edit_open_note(*app, "third round\n");
    f.advance(1300ms);
    autosave_step(*app);
    EXPECT_FALSE(app->dirty);
    ASSERT_TRUE(app->status);
    EXPECT_EQ(app->status->text, "Copied to clipboard");
}

TEST_F(Frame, OutsideChangeCheckRunsEveryFourSeconds) {
    outside_write("new.md", "new\n");
    f.advance(3999ms);
    EXPECT_FALSE(check_outside_changes(*app));
    EXPECT_EQ(app->notes.size(), 2u);
    f.advance(1ms);
    EXPECT_TRUE(check_outside_changes(*app));
    EXPECT_EQ(app->notes.size(), 3u);
    f.advance(4s);
    EXPECT_FALSE(check_outside_changes(*app));  // nothing changed since
}

TEST_F(Frame, OurOwnSaveIsNotAnOutsideChange) {
    edit_open_note(*app, "ours\n");
    ASSERT_TRUE(save_open_note(*app));
    f.advance(4s);
    EXPECT_FALSE(check_outside_changes(*app));
}

// The program's own writes refresh the signature, so the check that follows
// costs one walk and no rescan.
TEST_F(Frame, OwnWritesNeedNoRescan) {
    const std::vector<std::pair<const char*, Action>> writes = {
        {"colour on disk", act::SetColor{NoteColor::Mint, ws("b.md")}},
        {"pin on disk", act::TogglePin{ws("b.md")}},
        {"colour of the open note", act::SetColor{NoteColor::Coral, std::nullopt}},
        {"rename", act::Rename{"Renamed"}},
        {"move", act::MoveNote{ws("sub")}},
        {"new note", act::NewNote{f.workspace()}},
    };
    for (const auto& [name, action] : writes) {
        SCOPED_TRACE(name);
        apply_action(*app, action);
        ASSERT_FALSE(app->status && app->status->text.starts_with("Couldn't")) << app->status->text;
        f.advance(4s);
        EXPECT_FALSE(check_outside_changes(*app));
    }
}

TEST_F(Frame, CleanOpenNoteTakesTheOtherProgramsText) {
    app->query = "theirs";
    outside_write("a.md", "theirs now\n");
    f.advance(4s);
    ASSERT_TRUE(check_outside_changes(*app));
    EXPECT_EQ(app->editor_text, "theirs now\n");
    EXPECT_FALSE(app->dirty);
    EXPECT_EQ(app->results.size(), 1u);  // the search ran again
    EXPECT_TRUE(trash().empty());
}

// The open note's file replaced from outside by a link to a private file
// elsewhere: the version kept in .trash is the link itself, never a copy of
// what it points at, and our save replaces the link, not its target.
TEST_F(Frame, OutsideVersionThatIsALinkIsKeptAsALink) {
    const auto secret = f.path("private") / "keys.txt";
    test::write_file(secret, "private key material\n");
    edit_open_note(*app, "ours, unsaved\n");
    std::filesystem::remove(ws("a.md"));
    std::filesystem::create_symlink(secret, ws("a.md"));

    f.advance(2s);
    autosave_step(*app);
    EXPECT_FALSE(app->dirty);
    const auto kept = trash();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(std::filesystem::is_symlink(kept[0])) << kept[0];
    EXPECT_EQ(std::filesystem::read_symlink(kept[0]), secret);
    EXPECT_EQ(test::read_file(secret), "private key material\n");
    EXPECT_FALSE(std::filesystem::is_symlink(ws("a.md")));
    EXPECT_NE(test::read_file(ws("a.md")).find("ours, unsaved"), std::string::npos);
}

// A folder renamed by another program while its note has unsaved text: the
// text is still written, and the status says the file had gone and where
// the text is now.
TEST_F(Frame, NoteWhoseFolderWasRenamedIsSavedAndTheStatusSaysWhere) {
    write_note_file(ws("sub/note.md"), "Sub", "old version\n");
    reload_workspace(*app);
    ASSERT_TRUE(test::open_listed_note(*app, ws("sub/note.md")));
    edit_open_note(*app, "ours, unsaved\n");
    std::filesystem::rename(ws("sub"), ws("sub-renamed"));

    f.advance(2s);
    autosave_step(*app);
    EXPECT_FALSE(app->dirty);
    EXPECT_NE(test::read_file(ws("sub/note.md")).find("ours, unsaved"), std::string::npos);
    EXPECT_NE(test::read_file(ws("sub-renamed/note.md")).find("old version"), std::string::npos);
    ASSERT_TRUE(app->status);
    EXPECT_NE(app->status->text.find("had gone"), std::string::npos) << app->status->text;
    EXPECT_NE(app->status->text.find(ws("sub/note.md").string()), std::string::npos) << app->status->text;

    // An ordinary save afterwards says nothing of the kind.
    app->status.reset();
    edit_open_note(*app, "more\n");
    f.advance(2s);
    autosave_step(*app);
    EXPECT_FALSE(app->status);
}

// Our unsaved text wins, but the other program's version goes to .trash
// before our save replaces it.
TEST_F(Frame, DirtyOpenNoteKeepsItsTextAndTheDiskVersionGoesToTrash) {
    edit_open_note(*app, "ours, unsaved\n");
    outside_write("a.md", "theirs, saved\n");
    f.advance(4s);
    ASSERT_TRUE(check_outside_changes(*app));
    EXPECT_EQ(app->editor_text, "ours, unsaved\n");
    EXPECT_TRUE(app->dirty);

    f.advance(2s);
    autosave_step(*app);
    EXPECT_FALSE(app->dirty);
    EXPECT_NE(test::read_file(ws("a.md")).find("ours, unsaved"), std::string::npos);
    const auto kept = trash();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_NE(test::read_file(kept[0]).find("theirs, saved"), std::string::npos);
    EXPECT_TRUE(kept[0].filename().string().ends_with("_a.md")) << kept[0];
    EXPECT_TRUE(app->status->text.starts_with("Kept the version another program saved in .trash: "))
        << app->status->text;

    // Only once: the next save of our own text keeps nothing more.
    edit_open_note(*app, "ours again\n");
    f.advance(2s);
    autosave_step(*app);
    EXPECT_EQ(trash().size(), 1u);
}

// Also when our save comes before the check noticed the change.
TEST_F(Frame, ChangeOnDiskBeforeTheCheckIsKeptToo) {
    edit_open_note(*app, "ours\n");
    outside_write("a.md", "theirs\n", 0);
    f.advance(2s);
    autosave_step(*app);
    ASSERT_EQ(trash().size(), 1u);
    EXPECT_NE(test::read_file(trash()[0]).find("theirs"), std::string::npos);
}

// Saved by hand: the message about the kept version is what the user must
// see, not a plain "Saved" over it.
TEST_F(Frame, SaveByHandSaysTheOtherVersionWasKept) {
    edit_open_note(*app, "ours\n");
    outside_write("a.md", "theirs\n", 0);
    apply_action(*app, act::Save{});
    ASSERT_EQ(trash().size(), 1u);
    EXPECT_FALSE(app->dirty);
    EXPECT_TRUE(app->status->text.starts_with("Kept the version another program saved in .trash: "))
        << app->status->text;

    edit_open_note(*app, "ours again\n");
    apply_action(*app, act::Save{});
    EXPECT_EQ(app->status->text, "Saved");
}

TEST_F(Frame, DeletedFileKeepsTheNoteOpen) {
    std::filesystem::remove(ws("a.md"));
    f.advance(4s);
    ASSERT_TRUE(check_outside_changes(*app));
    EXPECT_EQ(app->notes.size(), 1u);
    ASSERT_TRUE(app->current_note);
    EXPECT_EQ(app->current_note->path, ws("a.md"));
    EXPECT_EQ(app->editor_text, "alpha body\n");
}

TEST_F(Frame, AssistantEventsUpToTheFinalOne) {
    auto [tx, rx] = make_channel<AiEvent>();
    app->assistant.events = std::move(rx);
    app->assistant.status = AssistantStatus::Running;
    app->assistant.started = app->now();
    tx.send(AiEvent::text_delta("Hel"));
    tx.send(AiEvent::text_delta("lo"));
    tx.send(AiEvent::thinking_delta("hmm"));
    tx.send(AiEvent::usage(10, 20));
    f.advance(1500ms);
    drain_job_replies(*app);
    EXPECT_EQ(app->assistant.result, "Hello");
    EXPECT_EQ(app->assistant.thinking, "hmm");
    EXPECT_EQ(app->assistant.usage, (TokenUsage{10, 20}));
    EXPECT_FLOAT_EQ(app->assistant.elapsed, 1.5f);
    EXPECT_EQ(app->assistant.status, AssistantStatus::Running);

    tx.send(AiEvent::whole_text("Replaced"));
    tx.send(AiEvent::error("overloaded"));
    tx.send(AiEvent::text_delta(" after the end"));
    drain_job_replies(*app);
    EXPECT_EQ(app->assistant.result, "Replaced");
    EXPECT_EQ(app->assistant.error, std::optional<std::string>("overloaded"));
    EXPECT_EQ(app->assistant.status, AssistantStatus::Failed);
    EXPECT_FALSE(app->assistant.events);
}

// A worker that stopped without a final event did not finish its answer:
// the run fails with a reason and keeps what arrived.
TEST_F(Frame, AssistantChannelClosedWhileRunningFailsTheRun) {
    auto [tx, rx] = make_channel<AiEvent>();
    app->assistant.events = std::move(rx);
    app->assistant.status = AssistantStatus::Running;
    tx.send(AiEvent::text_delta("partial"));
    tx.close();
    drain_job_replies(*app);
    EXPECT_EQ(app->assistant.status, AssistantStatus::Failed);
    EXPECT_TRUE(app->assistant.error);
    EXPECT_EQ(app->assistant.result, "partial");
    EXPECT_FALSE(app->assistant.events);

    auto [tx2, rx2] = make_channel<AiEvent>();
    app->assistant.events = std::move(rx2);
    app->assistant.status = AssistantStatus::Running;
    tx2.send(AiEvent::done("end_turn"));
    drain_job_replies(*app);
    EXPECT_EQ(app->assistant.stop_reason, "end_turn");
    EXPECT_EQ(app->assistant.status, AssistantStatus::Done);
}

TEST_F(Frame, OneShotRepliesOnePerFrame) {
    auto [ptx, prx] = make_channel<std::string>();
    app->printer_action_tx = std::move(ptx);  // the App keeps both ends
    app->printer_action_rx = std::move(prx);
    app->printer_action_tx.send("first");
    app->printer_action_tx.send("second");
    drain_job_replies(*app);
    EXPECT_EQ(app->status->text, "Couldn't open the OS window: first");
    drain_job_replies(*app);
    EXPECT_EQ(app->status->text, "Couldn't open the OS window: second");

    auto [ltx, lrx] = make_channel<PrinterListReply>();
    app->printers.receiver = std::move(lrx);
    app->printers.loading = true;
    drain_job_replies(*app);
    EXPECT_TRUE(app->printers.loading);  // nothing yet: still waiting
    ltx.send(std::vector<Printer>{{"Office", true}});
    drain_job_replies(*app);
    EXPECT_FALSE(app->printers.loading);
    EXPECT_FALSE(app->printers.receiver);
    ASSERT_TRUE(app->printers.result && *app->printers.result);
    EXPECT_EQ((*app->printers.result)->at(0).name, "Office");

    auto [etx, erx] = make_channel<ExportReply>();
    app->export_dialog.job = std::move(erx);
    app->export_dialog.format = ExportFormat::Pdf;
    etx.send(std::filesystem::path("/tmp/out/Note.pdf"));
    drain_job_replies(*app);
    EXPECT_EQ(app->export_dialog.saved_path, std::optional<std::filesystem::path>("/tmp/out/Note.pdf"));
    EXPECT_EQ(load_config().export_dir, std::optional<std::filesystem::path>("/tmp/out"));
    EXPECT_EQ(load_config().export_format, ExportFormat::Pdf);

    auto [ktx, krx] = make_channel<PickerReply>();
    app->export_dialog.picker = std::move(krx);
    app->export_dialog.error = "old";
    ktx.send(std::optional<std::string>("/tmp/out/Chosen.HTML"));
    drain_job_replies(*app);
    EXPECT_EQ(app->export_dialog.path_text, "/tmp/out/Chosen.pdf");
    // The panel confirmed "Chosen.HTML", not the renamed file: replacing it still asks.
    EXPECT_FALSE(app->export_dialog.confirmed_path);
    EXPECT_FALSE(app->export_dialog.error);
    EXPECT_FALSE(app->export_dialog.picker);
}

TEST_F(Frame, ToastOpacityAtItsStepsAndItsEnd) {
    EXPECT_EQ(toast_opacity(0.0), 235);
    EXPECT_EQ(toast_opacity(2.5), 235);
    EXPECT_EQ(toast_opacity(2.75), 117);
    EXPECT_EQ(toast_opacity(2.9), 47);
    EXPECT_EQ(toast_opacity(3.0), 0);

    set_status_str(*app, "hello");
    EXPECT_EQ(status_toast_alpha(*app), std::optional<std::uint8_t>(235));
    f.advance(2750ms);
    EXPECT_EQ(status_toast_alpha(*app), std::optional<std::uint8_t>(117));
    f.advance(250ms);
    EXPECT_TRUE(status_toast_alpha(*app));  // exactly 3 s: still shown
    f.advance(1ms);
    EXPECT_FALSE(status_toast_alpha(*app));
    EXPECT_FALSE(app->status);
}

TEST_F(Frame, FramesAreAskedForOnlyWhileSomethingWaits) {
    app->status.reset();
    EXPECT_FALSE(next_frame_in(*app));
    set_status_str(*app, "toast");
    EXPECT_EQ(next_frame_in(*app), std::optional<AppClock::duration>(0ms));  // not drawn yet
    ASSERT_TRUE(status_toast_alpha(*app));
    EXPECT_EQ(next_frame_in(*app), std::optional<AppClock::duration>(2500ms));  // its fade
    app->assistant.status = AssistantStatus::Running;
    EXPECT_EQ(next_frame_in(*app), std::optional<AppClock::duration>(80ms));
    app->assistant.status = AssistantStatus::Done;
    app->status.reset();
    edit_open_note(*app, "dirty");
    EXPECT_EQ(next_frame_in(*app), std::optional<AppClock::duration>(1201ms));
}

// A toast asks for the frames in which it looks different, and no others:
// the one that first draws it, then none until its fade starts at 2.5 s,
// frames through the fade, and one just after 3 s that takes it away. Each
// frame here comes exactly when the last one asked, as the window's loop
// does when nothing else happens.
TEST_F(Frame, AToastAsksForFramesOnlyWhenItChanges) {
    struct Case {
        const char* name;
        std::function<void()> set;  // shows the toast, at the fake clock's 0
        bool drawn_by_its_own_frame;  // set before the toast step of a frame, as a job's reply is
    };
    const Case cases[] = {
        {"an action's message",
         [&] {
             edit_open_note(*app, "edited\n");
             apply_action(*app, act::Save{});
         },
         false},
        {"a job's reply", [&] { set_status_str(*app, "Couldn't open the OS window: nope"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app->status.reset();
        c.set();
        ASSERT_TRUE(app->status);
        const Instant set_at = app->status->set_at;
        std::vector<AppClock::duration> frames;  // when each frame came, after the toast was set
        if (c.drawn_by_its_own_frame) {
            frames.push_back(0ms);
            status_toast_alpha(*app);
        }
        for (int i = 0; i < 100; ++i) {
            const std::optional<AppClock::duration> next = next_frame_in(*app);
            if (!next) break;
            f.advance(std::chrono::duration_cast<std::chrono::milliseconds>(*next));
            if (*next % 1ms != 0ms) f.advance(1ms);  // the fake clock steps by whole milliseconds
            frames.push_back(f.now() - set_at);
            status_toast_alpha(*app);
        }
        const std::vector<AppClock::duration> expected = {0ms,    2500ms, 2600ms, 2700ms,
                                                           2800ms, 2900ms, 3000ms, 3001ms};
        EXPECT_EQ(frames, expected);
        EXPECT_FALSE(app->status);
        EXPECT_FALSE(next_frame_in(*app));
    }
}

// Several requests before one frame make one rebuild; later frames none.
TEST_F(Frame, ThemePairingAndLanguageRebuildFontsOncePerChange) {
    int languages = 0, themes = 0;
    app->seams.apply_language = [&](const Config&) {
        ++languages;
        return std::pair<FontSetup, std::optional<std::string>>{};
    };
    app->seams.apply_theme = [&](Theme, float) { ++themes; };
    app->config.font_pairing = FontPairing::Auto;
    app->config.theme = Theme::KeepLight;
    apply_action(*app, act::SetTheme{Theme::Paper});
    apply_action(*app, act::SetFontPairing{FontPairing::Mono});
    for (int frame = 0; frame < 3; ++frame) rebuild_fonts_and_theme(*app);
    EXPECT_EQ(languages, 1);
    EXPECT_EQ(themes, 1);

    apply_action(*app, act::SetLanguage{LanguageChoice::system()});  // switches at once
    EXPECT_EQ(languages, 2);
    for (int frame = 0; frame < 3; ++frame) rebuild_fonts_and_theme(*app);
    EXPECT_EQ(languages, 2);
    EXPECT_EQ(themes, 2);
}

}  // namespace
}  // namespace bw
