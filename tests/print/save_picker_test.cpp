/*
 * Drives the save picker with small shell scripts in place of zenity and kdialog, so no real panel
 * opens. A test fills an ExportDialogState, and pick() starts the panel and polls until its reply
 * has been taken into path_text, confirmed_path or error. The scripts write their arguments to
 * files under $OUT, which the tests read back to check the command line. The last two tests look
 * at the child's locale and at the refusal to open a panel during an export.
 */
#include "print/export/save_picker.h"

#include <gtest/gtest.h>

#include "../config/temp_home.h"
#include "support/env_var.h"
#include "support/fake_programs.h"

namespace bw {
namespace {

// The panel runs beside the test, so its reply is polled for; take_picker_reply clears
// state.picker once the reply is in. ASSERT_TRUE needs a void function and leaves only this
// helper, not the calling test.
void pick(ExportDialogState& state, const test::FakePrograms& fake) {
    start_save_picker(state, nullptr, fake.folders());
    ASSERT_TRUE(state.picker);
    ASSERT_TRUE(test::eventually([&] {
        take_picker_reply(state);
        return !state.picker;
    }));
}

TEST(SavePicker, ThePickedPathFillsTheFieldAndIsConfirmedOnlyAsPicked) {
    test::FakePrograms fake;
    fake.add("zenity", "printf '%s\\n' \"$@\" > \"$OUT/args\"; cat \"$OUT/answer\"");
    struct Case {
        std::string answer;
        ExportFormat format;
        std::string path_text;
        std::optional<std::string> confirmed;
    };
    // Only the first line of an answer counts, without its line ending, and the format decides the
    // extension: a.htm becomes a.pdf or a.html. A path changed that way is no longer the one
    // confirmed. Empty, relative and control-character answers leave the old path in place.
    const Case cases[] = {
        {"/tmp/x/report.pdf\n", ExportFormat::Pdf, "/tmp/x/report.pdf", "/tmp/x/report.pdf"},
        // The panel confirmed "report", not "report.pdf": overwriting that still asks.
        {"/tmp/x/report\r\n", ExportFormat::Pdf, "/tmp/x/report.pdf", std::nullopt},
        {"/tmp/x/a.htm\n", ExportFormat::Pdf, "/tmp/x/a.pdf", std::nullopt},
        {"/tmp/x/a.htm\nsecond line\n", ExportFormat::Html, "/tmp/x/a.html", std::nullopt},
        {"", ExportFormat::Html, "/start/Note.html", std::nullopt},             // cancelled or empty
        {"relative/x.html\n", ExportFormat::Html, "/start/Note.html", std::nullopt},
        {"/tmp/a\x01.html\n", ExportFormat::Html, "/start/Note.html", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        test::write_file(fake.file("answer"), c.answer);
        ExportDialogState state;
        state.format = c.format;
        state.path_text = "/start/Note.html";
        state.ask_overwrite = true;
        pick(state, fake);
        EXPECT_EQ(state.path_text, c.path_text);
        EXPECT_EQ(state.confirmed_path, c.confirmed);
        EXPECT_EQ(state.error, std::nullopt);
    }
    // Each run overwrites the file, so this is the last case's command line; every case starts
    // from the same path.
    std::string args = test::read_file(fake.file("args"));
    // The panel itself asks before an existing file is picked: the pick then
    // counts as the overwrite confirmation.
    EXPECT_EQ(args, "--file-selection\n--save\n--confirm-overwrite\n--title=Save as HTML / PDF\n"
                    "--filename=/start/Note.html\n");
}

TEST(SavePicker, CancelAndFailuresOfThePanel) {
    test::FakePrograms fake;
    ExportDialogState state;
    state.path_text = "/a/b.html";
    // With kdialog alone in the folder it is the one used. Exit status 1 with nothing on stderr
    // counts as a cancel: path kept, no error.
    fake.add("kdialog", "printf '%s\\n' \"$@\" > \"$OUT/args\"; exit 1");
    pick(state, fake);
    EXPECT_EQ(state.path_text, "/a/b.html");
    EXPECT_EQ(state.error, std::nullopt);
    EXPECT_EQ(test::read_file(fake.file("args")), "--getsavefilename\n/a/b.html\n--title\nSave as HTML / PDF\n");

    // zenity now wins although kdialog is still there. Of the three stderr lines only "boom" is
    // reported, trimmed and prefixed with the program name.
    fake.add("zenity", "echo '(zenity:1): Gtk-WARNING **: cannot open display' >&2; echo '  ' >&2; echo '  boom  ' >&2; exit 3");
    pick(state, fake);
    EXPECT_EQ(state.error, "zenity: boom");
    // With nothing on stderr, the message falls back to the exit status.
    fake.add("zenity", "exit 5");
    pick(state, fake);
    EXPECT_EQ(state.error, "zenity: exit status: 5");

    test::FakePrograms none;
    // A missing program does not fail at the start: pick() still sees a picker, and the error
    // arrives through its reply.
    pick(state, none);
    EXPECT_EQ(state.error, "zenity or kdialog not found");
    EXPECT_FALSE(save_picker_available(none.folders()));
    EXPECT_TRUE(save_picker_available(fake.folders()));
}

TEST(SavePicker, RelativeTextIsSuggestedInTheExportFolder) {
    test::TempHome home;
    std::filesystem::create_directory(home.path() / "Downloads");
    test::FakePrograms fake;
    fake.add("zenity", "printf '%s\\n' \"$@\" > \"$OUT/args\"; exit 1");
    ExportDialogState state;
    // The outer spaces are trimmed before the text is joined to Downloads, and the notes folder
    // need not exist.
    state.path_text = " notes/x.pdf ";
    pick(state, fake);
    EXPECT_NE(test::read_file(fake.file("args")).find("--filename=" + (home.path() / "Downloads/notes/x.pdf").string()),
              std::string::npos);
}

TEST(SavePicker, TheChildGetsAUtf8Locale) {
    struct Case {
        const char* lc_all;
        const char* lang;
        bool forced;
    };
    // An empty LC_ALL counts as unset, so LANG decides; a set one wins, so POSIX forces the change
    // despite a UTF-8 LANG. The spelling "utf8" is accepted too.
    const Case cases[] = {{nullptr, "ja_JP.UTF-8", false}, {nullptr, "C", true}, {"", "en_US.utf8", false},
                          {"POSIX", "en_US.UTF-8", true},  {nullptr, nullptr, true}};
    test::EnvVar lc_all{"LC_ALL", std::nullopt}, lc_ctype{"LC_CTYPE", std::nullopt}, lang{"LANG", std::nullopt};
    auto value = [](const char* v) { return v ? std::optional<std::string>(v) : std::nullopt; };
    for (const auto& c : cases) {
        lc_all.set(value(c.lc_all));
        lang.set(value(c.lang));
        auto env = save_panel_environment();
        EXPECT_EQ(env.has_value(), c.forced) << (c.lang ? c.lang : "-");
        if (env) {
            // In the POSIX case LC_ALL is already set, so the count proves the forced value is not
            // added twice.
            EXPECT_EQ(std::count(env->begin(), env->end(), "LC_ALL=C.UTF-8"), 1);
        }
    }
}

TEST(SavePicker, NoSecondPanelWhileOneIsOpenOrAnExportRuns) {
    test::FakePrograms fake;
    ExportDialogState state;
    // Keeping tx in scope leaves the channel open with no reply, like an export still running.
    auto [tx, rx] = make_channel<ExportReply>();
    state.job = std::move(rx);
    start_save_picker(state, nullptr, fake.folders());
    EXPECT_FALSE(state.picker);
}

}  // namespace
}  // namespace bw
