#include <sys/stat.h>
// The browsing screens driven headlessly through the real App::update over a
// temporary workspace: the sidebar tree, the card grid with its cards and
// their menu, the search results and the status bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "../app/app_fixture.h"
#include "app/note_lifecycle.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "support/fake_programs.h"
#include "support/ui_harness.h"
#include "ui/grid/height_cache.h"
#include "ui/search_results/search_results.h"

namespace bw {
namespace {

std::string read_text(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class Browse : public ::testing::Test {
protected:
    test::AppFixture fx;
    std::unique_ptr<test::UiHarness> ui;
    std::unique_ptr<App> app;

    void note(const std::string& rel, const std::string& front, const std::string& body = "Some text.\n") {
        test::write_file(fx.workspace() / rel, "---\n" + front + "\n---\n" + body);
    }
    std::filesystem::path path(const std::string& rel) const { return fx.workspace() / rel; }

    template <class Edit>
    void start(Edit edit) {
        fx.write_settings(edit);
        ui = std::make_unique<test::UiHarness>();
        app = fx.make();
        ui->set_ui([this] { app->update(); });
        ui->frames(3);
    }
    void start() {
        start([](Config&) {});
    }

    bool shown(const std::string& label) const { return ui->find_item(label).has_value(); }
    // Texts drawn in the last frame inside the rectangle of an item.
    bool text_in(const std::string& label, const std::string& text) const {
        auto r = ui->item_rect(label);
        if (!r) return false;
        for (const auto& t : ui->drawn_texts())
            if (t.text == text && t.pos.y >= r->min.y - 1 && t.pos.y <= r->max.y && t.pos.x >= r->min.x &&
                t.pos.x <= r->max.x)
                return true;
        return false;
    }
    void open(const std::string& rel) {
        app->actions.push_back(act::OpenPath{path(rel), OpenMode::Editor});
        ui->frames(2);
        ASSERT_TRUE(app->current_note);
    }
    void back_to_grid() {
        app->actions.push_back(act::ShowNoteView{false});
        ui->frames(2);
    }
};

TEST_F(Browse, FolderClickSelectsItAndTheGridShowsItsNotesPinnedFirst) {
    note("work/a.md", "title: Alpha");
    note("work/b.md", "title: Beta\npinned: true");
    note("work/c.md", "title: Gamma");
    note("home/d.md", "title: Delta");
    start();
    EXPECT_TRUE(shown("card:home/d.md"));
    ASSERT_TRUE(ui->click("folder:work"));
    ui->frame();
    EXPECT_EQ(app->selected_folder, std::optional<std::string>("work"));
    EXPECT_TRUE(app->expanded_folders.contains("work"));
    EXPECT_TRUE(ui->saw_text("3 notes"));
    EXPECT_FALSE(shown("card:home/d.md"));
    for (const char* rel : {"card:work/a.md", "card:work/b.md", "card:work/c.md"}) EXPECT_TRUE(shown(rel)) << rel;
    EXPECT_TRUE(ui->saw_text("Pinned"));
    EXPECT_TRUE(ui->saw_text("Others"));
    const float pinned_bottom = ui->item_rect("card:work/b.md")->max.y;
    EXPECT_LT(pinned_bottom, ui->item_rect("card:work/a.md")->min.y);
    EXPECT_LT(pinned_bottom, ui->item_rect("card:work/c.md")->min.y);
    // Its notes are listed under it from the next frame on.
    EXPECT_TRUE(shown("note:work/a.md"));
}

TEST_F(Browse, CardClickOpensItsNoteAndAnEmptyFolderShowsThePlaceholder) {
    note("a.md", "title: Alpha");
    std::filesystem::create_directories(fx.workspace() / "empty");
    start();
    ASSERT_TRUE(ui->click("card:a.md"));
    ASSERT_TRUE(app->current_note);
    EXPECT_EQ(app->current_note->path, path("a.md"));
    EXPECT_TRUE(app->note_view_shown);
    back_to_grid();
    ASSERT_TRUE(ui->click("folder:empty"));
    ui->frame();
    EXPECT_TRUE(ui->saw_text("No notes in this folder yet"));
    EXPECT_TRUE(ui->saw_text("0 notes"));
}

// Picks a colour and pins through the card's menu, with no note open and
// with another note open behind the grid: the card's own note changes, in
// its file, and the open note does not.
TEST_F(Browse, CardMenuColoursAndPinsTheCardsOwnNote) {
    for (bool other_open : {false, true}) {
        SCOPED_TRACE(other_open ? "another note open" : "no note open");
        note("open.md", "title: Open one", "Open body.\n");
        note("card.md", "title: Card one", "Card body.\n");
        start();
        if (other_open) {
            open("open.md");
            back_to_grid();
        }
        const std::string open_before = read_text(path("open.md"));
        ASSERT_TRUE(ui->click("card:card.md", ImGuiMouseButton_Right));
        ui->frames(2);  // the menu takes its size
        ASSERT_TRUE(ui->click("Coral")) << ui->describe_items();
        ui->frame();
        EXPECT_NE(read_text(path("card.md")).find("color: coral"), std::string::npos);
        ASSERT_TRUE(ui->click("card:card.md", ImGuiMouseButton_Right));
        ui->frames(2);
        ASSERT_TRUE(ui->click("###bw-card-pin"));
        ui->frame();
        EXPECT_NE(read_text(path("card.md")).find("pinned: true"), std::string::npos);
        ui->frame();
        EXPECT_TRUE(ui->saw_text("Pinned"));  // the grid follows the changed list
        auto i = find_note_index(*app, path("card.md"));
        ASSERT_TRUE(i);
        EXPECT_EQ(app->notes[*i].front_matter.color, NoteColor::Coral);
        EXPECT_TRUE(app->notes[*i].front_matter.pinned);

        EXPECT_EQ(read_text(path("open.md")), open_before);
        if (other_open) {
            ASSERT_TRUE(app->current_note);
            EXPECT_EQ(app->current_note->path, path("open.md"));
            EXPECT_EQ(app->current_note->front_matter.color, NoteColor::Default);
            EXPECT_FALSE(app->current_note->front_matter.pinned);
            EXPECT_FALSE(app->dirty);
        }
        ui.reset();
        app.reset();
        std::filesystem::remove_all(fx.workspace());
    }
}

TEST_F(Browse, CardMenuChangesTheOpenNoteInMemoryWhenItIsTheCardsNote) {
    note("a.md", "title: Alpha", "Alpha body.\n");
    start();
    open("a.md");
    app->editor_text += "typed but not saved";
    app->dirty = true;
    back_to_grid();  // hiding the view saves the note
    ASSERT_TRUE(ui->click("card:a.md", ImGuiMouseButton_Right));
    ui->frames(2);  // the menu takes its size
    ASSERT_TRUE(ui->click("Mint"));
    ui->frame();
    ASSERT_TRUE(app->current_note);
    EXPECT_EQ(app->current_note->front_matter.color, NoteColor::Mint);
    const std::string text = read_text(path("a.md"));
    EXPECT_NE(text.find("color: mint"), std::string::npos);
    EXPECT_NE(text.find("typed but not saved"), std::string::npos);
}

TEST_F(Browse, TreeCountsAndExpansion) {
    note("a/x.md", "title: Ex");
    note("a/b/y.md", "title: Why");
    note("root.md", "title: Root note");
    start();
    EXPECT_TRUE(text_in("folder:*all*", "3"));
    EXPECT_TRUE(text_in("folder:a", "2"));
    EXPECT_FALSE(shown("folder:a/b"));
    EXPECT_TRUE(shown("note:root.md"));

    ASSERT_TRUE(ui->click("arrow:a"));  // the arrow expands without selecting
    ui->frame();
    EXPECT_TRUE(app->expanded_folders.contains("a"));
    EXPECT_FALSE(app->selected_folder);
    EXPECT_TRUE(shown("folder:a/b"));
    EXPECT_TRUE(shown("note:a/x.md"));
    EXPECT_FALSE(shown("note:a/b/y.md"));  // only under a/b, which is closed
    EXPECT_TRUE(text_in("folder:a/b", "1"));
    ASSERT_TRUE(ui->click("arrow:a"));
    ui->frame();
    EXPECT_FALSE(app->expanded_folders.contains("a"));
    EXPECT_FALSE(shown("folder:a/b"));

    ASSERT_TRUE(ui->click("folder:a"));  // a row click selects and expands
    ASSERT_TRUE(ui->click("folder:a"));  // and a second one keeps it open
    ui->frame();
    EXPECT_EQ(app->selected_folder, std::optional<std::string>("a"));
    EXPECT_TRUE(app->expanded_folders.contains("a"));
    ASSERT_TRUE(ui->click("folder:*all*"));
    EXPECT_FALSE(app->selected_folder);
}

TEST_F(Browse, SameNamedFoldersInDifferentParentsStayApart) {
    note("x/img/one.md", "title: One");
    note("y/img/two.md", "title: Two");
    start();
    ASSERT_TRUE(ui->click("arrow:x"));
    ASSERT_TRUE(ui->click("arrow:y"));
    ui->frame();
    ASSERT_TRUE(ui->click("arrow:x/img"));
    ui->frame();
    EXPECT_TRUE(app->expanded_folders.contains("x/img"));
    EXPECT_FALSE(app->expanded_folders.contains("y/img"));
    EXPECT_TRUE(shown("note:x/img/one.md"));
    EXPECT_FALSE(shown("note:y/img/two.md"));
    const auto x_arrow = ui->find_item("arrow:x/img"), y_arrow = ui->find_item("arrow:y/img");
    ASSERT_TRUE(x_arrow && y_arrow);
    EXPECT_NE(x_arrow->id, y_arrow->id);
}

TEST_F(Browse, SidebarNoteRowOpensAndItsMenuCopiesThePath) {
    note("n.md", "title: Note");
    start();
    ASSERT_TRUE(ui->click("note:n.md"));
    ASSERT_TRUE(app->current_note);
    EXPECT_EQ(app->current_note->path, path("n.md"));
    std::string copied;
    app->seams.set_clipboard = [&](std::string_view t) { copied = t; };
    ASSERT_TRUE(ui->click("note:n.md", ImGuiMouseButton_Right));
    ASSERT_TRUE(ui->click("###bw-note-copy-path"));
    EXPECT_EQ(copied, path("n.md").string());
}

TEST_F(Browse, TypedQueryShowsTheHitsAndAClickOpensOne) {
    note("shop/list.md", "title: Shopping\ntags: [errands]", "Buy milk and bread.\n");
    note("recipes/cake.md", "title: Cake", "Flour, eggs, milk.\n");
    note("diary.md", "title: Diary", "Nothing here.\n");
    note("ideas.md", "title: Ideas", "Rockets.\n");
    start();
    app->actions.push_back(act::SetQuery{"  milk "});
    ui->frames(2);
    EXPECT_TRUE(ui->saw_text("Results for “milk”"));
    EXPECT_TRUE(ui->saw_text("2 of 4 notes"));
    EXPECT_TRUE(shown("hit:shop/list.md"));
    EXPECT_TRUE(shown("hit:recipes/cake.md"));
    EXPECT_FALSE(shown("hit:diary.md"));
    ASSERT_TRUE(ui->click("hit:recipes/cake.md"));
    ASSERT_TRUE(app->current_note);
    EXPECT_EQ(app->current_note->path, path("recipes/cake.md"));

    app->actions.push_back(act::SetQuery{"rockets OR nothing-at-all"});
    ui->frames(2);
    EXPECT_TRUE(ui->saw_text("No matching notes"));
    EXPECT_FALSE(shown("###bw-summarize"));
    app->actions.push_back(act::SetQuery{"   "});
    ui->frames(2);
    EXPECT_FALSE(ui->saw_text("No matching notes"));
}

// The view alone (not the whole frame), so the queued actions can be read
// before a dispatcher runs them.
TEST_F(Browse, ResultButtonsAndChipsQueueTheirActions) {
    note("shop/list.md", "title: Shopping\ntags: [errands, food]", "Buy milk and bread.\n");
    start();
    app->query = "milk";
    rerun_search(*app);
    ASSERT_EQ(app->results.size(), 1u);
    ui->set_ui([this] {
        ImGui::SetNextWindowPos({0, 0});
        ImGui::SetNextWindowSize({900, 700});
        ImGui::Begin("Results", nullptr, ImGuiWindowFlags_NoDecoration);
        search_results_view(*app);
        ImGui::End();
    });
    ui->frames(2);
    struct Case {
        const char* label;
        Action expected;
    };
    const Case cases[] = {
        {"###bw-summarize", act::SummarizeResults{}},
        {"###bw-close-search", act::SetQuery{""}},
        {"##bw-tag #food", act::SetQuery{"tag:food"}},
        {"###bw-hit-viewer", act::OpenPath{path("shop/list.md"), OpenMode::Viewer}},
        {"###bw-hit-edit", act::OpenPath{path("shop/list.md"), OpenMode::Editor}},
    };
    for (const Case& c : cases) {
        app->actions.clear();
        ASSERT_TRUE(ui->click(c.label)) << c.label;
        ASSERT_EQ(app->actions.size(), 1u) << c.label;  // the card under the button stays quiet
        EXPECT_EQ(app->actions[0], c.expected) << c.label;
    }
}

TEST_F(Browse, StatusBarCountsAndSaveState) {
    note("ja.md", "title: 日本語のメモ", "今日は晴れ");
    note("dir/en.md", "title: English", "Buy milk today\n");
    start();
    EXPECT_TRUE(ui->saw_text("📚 2 notes"));
    EXPECT_FALSE(ui->saw_text("chars /"));
    open("ja.md");
    ui->frame();
    EXPECT_TRUE(ui->saw_text("5 chars / 1 word / 1 line / ~5 tokens"));
    EXPECT_TRUE(ui->saw_text("✔ Saved"));
    open("dir/en.md");
    ui->frame();
    EXPECT_TRUE(ui->saw_text("15 chars / 3 words / 1 line / ~3 tokens"));

    app->editor_text += "!";
    app->dirty = true;
    app->last_edit = app->now();
    ui->frame();
    EXPECT_TRUE(ui->saw_text("● Unsaved"));
    fx.advance(std::chrono::milliseconds(1300));  // autosave
    ui->frames(2);
    EXPECT_TRUE(ui->saw_text("✔ Saved"));
    EXPECT_NE(read_text(path("dir/en.md")).find("today\n!"), std::string::npos);

    // The folder becomes a file: the next save fails and the note stays unsaved.
    std::filesystem::rename(fx.workspace() / "dir", fx.workspace() / "moved-away");
    test::write_file(fx.workspace() / "dir", "not a folder");
    app->editor_text += "?";
    app->dirty = true;
    app->last_edit = app->now();
    fx.advance(std::chrono::milliseconds(1300));
    ui->frames(2);
    EXPECT_TRUE(ui->saw_text("● Unsaved"));
    ASSERT_TRUE(app->status);
    EXPECT_NE(app->status->text.find("Save failed"), std::string::npos) << app->status->text;
}

// A note that can't be written is never reported saved, whatever tried to
// change it; once converted and written it is.
TEST_F(Browse, StatusBarNeverCallsANoteThatCantBeWrittenSaved) {
    test::write_file(path("latin1.md"), "caf\xe9 au lait\n");
    start();
    open("latin1.md");
    ASSERT_TRUE(app->current_note->invalid_utf8);
    const std::string bytes = read_text(path("latin1.md"));
    EXPECT_TRUE(ui->saw_text("chars /"));
    EXPECT_FALSE(ui->saw_text("✔ Saved"));
    const Action tries[] = {act::FormatText{EditorCommand::Bold, 0}, act::Save{}, act::SetTags{{"work"}},
                            act::SetColor{NoteColor::Mint, std::nullopt}, act::TogglePin{}};
    for (const Action& a : tries) {
        SCOPED_TRACE(a.index());
        app->status.reset();
        app->actions.push_back(a);
        ui->frames(2);
        EXPECT_FALSE(ui->saw_text("✔ Saved"));
        EXPECT_FALSE(app->dirty);
        EXPECT_EQ(read_text(path("latin1.md")), bytes);
    }
    EXPECT_NE(app->status->text.find("Save failed"), std::string::npos) << app->status->text;

    app->actions.push_back(act::Save{.convert_to_utf8 = true});
    ui->frames(2);
    EXPECT_NE(read_text(path("latin1.md")).find("caf\uFFFD au lait"), std::string::npos);
    EXPECT_TRUE(ui->saw_text("✔ Saved"));
}

TEST_F(Browse, StatusBarButtons) {
    note("a.md", "title: A");
    start();
    app->dialog = dlg::Delete{path("a.md"), "A"};
    ASSERT_TRUE(ui->click("###bw-status-help"));
    EXPECT_EQ(app->dialog, Dialog(dlg::Help{}));
    ASSERT_TRUE(ui->click("###bw-status-about"));
    EXPECT_EQ(app->dialog, Dialog(dlg::About{0}));
    // The workspace button hands the folder to the desktop's opener.
    test::FakePrograms fake;
    app->seams.program_folders = fake.folders();
    const auto fifo = fake.file("args");
    fake.add("xdg-open", "printf '%s' \"$1\" > \"$OUT/args\"");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_TRUE(ui->click("###bw-status-workspace"));
    std::ifstream in(fifo);  // blocks until the opener writes
    std::string opened((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(opened, fx.workspace().string());
}

// However narrow the window, Help and About stay whole and nothing on the
// status bar is drawn over anything else: the workspace path shortens, then
// goes, and figures that would run into the buttons are left out.
TEST_F(Browse, StatusBarItemsNeverOverlapInANarrowWindow) {
    note("a.md", "title: A", "Some text in the note\n");
    start([](Config& c) { c.workspace = c.workspace / "a-rather-long-folder-name" / "and-another-one"; });
    std::filesystem::create_directories(fx.workspace());
    note("a-rather-long-folder-name/and-another-one/a.md", "title: A", "Some text in the note\n");
    app->actions.push_back(act::Reload{});
    ui->frames(2);
    open("a-rather-long-folder-name/and-another-one/a.md");
    for (float width : {1380.0f, 1000.0f, 820.0f, 700.0f, 600.0f}) {
        ui->set_display_size(ImVec2(width, 900.0f));
        ui->frames(2);
        const auto help = ui->item_rect("###bw-status-help");
        const auto about = ui->item_rect("###bw-status-about");
        ASSERT_TRUE(help && about) << width;
        EXPECT_LE(about->max.x, help->min.x + 0.5f) << width;
        EXPECT_LE(help->max.x, width) << width;
        float right_of_figures = 0.0f;
        for (const test::DrawnText& t : ui->drawn_texts())
            if (t.pos.y > about->min.y - 4 && t.pos.y < about->max.y && t.width >= 0)
                right_of_figures = std::max(right_of_figures, t.pos.x + t.width);
        const auto folder = ui->item_rect("###bw-status-workspace");
        const float buttons_start = folder ? folder->min.x : about->min.x;
        if (folder) {
            EXPECT_LE(folder->max.x, about->min.x + 0.5f) << width;
        }
        EXPECT_LE(right_of_figures, buttons_start + 0.5f) << width;
    }
}

TEST_F(Browse, CardsAreDealtIntoColumnsByPosition) {
    for (int i = 0; i < 5; ++i) note("n" + std::to_string(i) + ".md", "title: Note " + std::to_string(i));
    start([](Config& c) { c.sidebar_width = 520; });  // leaves room for three columns
    std::vector<ImVec2> at;
    for (std::size_t i : folder_note_indices(*app)) {
        auto r = ui->item_rect("card:" + app->notes[i].rel_path);
        ASSERT_TRUE(r);
        at.push_back(r->min);
    }
    ASSERT_EQ(at.size(), 5u);
    EXPECT_LT(at[0].x, at[1].x);
    EXPECT_LT(at[1].x, at[2].x);
    EXPECT_EQ(at[3].x, at[0].x);
    EXPECT_EQ(at[4].x, at[1].x);
    EXPECT_GT(at[3].y, at[0].y);
    EXPECT_GT(at[4].y, at[1].y);
}

TEST_F(Browse, OnlyTheCardsInViewAreDrawn) {
    for (int i = 0; i < 300; ++i) note("n" + std::to_string(1000 + i) + ".md", "title: Note " + std::to_string(i));
    start();
    const std::size_t drawn = screen_caches().cards.drawn;
    EXPECT_GT(drawn, 0u);
    EXPECT_LT(drawn, 100u);
    // Scrolled far down, other cards are drawn and the first ones are not.
    const std::string first = "card:" + app->notes[folder_note_indices(*app)[0]].rel_path;
    EXPECT_TRUE(shown(first));
    for (int i = 0; i < 20; ++i) ui->wheel("bw-grid-scroll", -10.0f);
    ui->frame();
    EXPECT_FALSE(shown(first));
    EXPECT_GT(screen_caches().cards.drawn, 0u);
}

// Planning where every card goes keeps nothing per card: with thousands of
// notes only the cards drawn get an entry (and a copy of their path).
TEST_F(Browse, PlanningTheGridMakesEntriesOnlyForTheCardsDrawn) {
    for (int i = 0; i < 300; ++i) note("n" + std::to_string(1000 + i) + ".md", "title: Note " + std::to_string(i));
    start();
    const HeightCache& cards = screen_caches().cards;
    ASSERT_GT(cards.drawn, 0u);
    EXPECT_LT(cards.size(), 100u);
    // The same for the hit list of a search every note matches.
    app->actions.push_back(act::SetQuery{"Note"});
    ui->frames(2);
    ASSERT_EQ(app->results.size(), 300u);
    const HeightCache& hits = screen_caches().hits;
    ASSERT_GT(hits.drawn, 0u);
    EXPECT_LT(hits.size(), 100u);
}

// What a plan takes from an entry: the height it remembers for this version
// of the note (also measured at another width), never one of another note or
// of an older version.
TEST(HeightCache, KnownHeightIsThatOfTheSameNoteVersion) {
    Note a;
    a.path = "/ws/a.md";
    a.body = "text";
    Note b = a;
    b.path = "/ws/b.md";
    Note a_edited = a;
    a_edited.body = "longer text";
    HeightCache cache;
    cache.begin_frame(1);
    EXPECT_FALSE(cache.known_height(0, a, 200).has_value());  // no entry yet
    CachedCard& c = cache.entry(0, a, 200);
    EXPECT_FALSE(cache.known_height(0, a, 200).has_value());  // made, not measured
    c.height = 120;
    c.measured = true;
    struct Case {
        const Note* note;
        float width;
        std::optional<float> expected;
    };
    for (const Case& k : {Case{&a, 200, 120.0f}, Case{&a, 300, 120.0f}, Case{&b, 200, std::nullopt},
                          Case{&a_edited, 200, std::nullopt}})
        EXPECT_EQ(cache.known_height(0, *k.note, k.width), k.expected) << k.note->path << " at " << k.width;
    EXPECT_FALSE(cache.known_height(1, a, 200).has_value());
    EXPECT_EQ(cache.size(), 1u);  // asking made nothing
}

// A long list of notes at the top of the tree: the rows out of view are
// stepped over together, yet at every scroll position the rows meeting the
// view are all drawn, one below the other, from its top edge to its bottom.
TEST_F(Browse, TreeRowsFillTheViewAtEveryScrollPosition) {
    for (int i = 0; i < 300; ++i) note("n" + std::to_string(1000 + i) + ".md", "title: Note " + std::to_string(i));
    start();
    const ImGuiWindow* tree = nullptr;
    for (const ImGuiWindow* w : ui->context()->Windows)
        if (std::string_view(w->Name).find("bw-tree-scroll") != std::string_view::npos) tree = w;
    ASSERT_TRUE(tree);
    const std::vector<std::size_t> order = folder_note_indices(*app);  // all at the root, in the tree's order
    ASSERT_EQ(order.size(), 300u);
    const auto row = [&](std::size_t k) { return ui->item_rect("note:" + app->notes[order[k]].rel_path); };
    for (int step = 0; step < 70; ++step) {
        const ImRect view = tree->InnerClipRect;
        std::size_t first = 0;
        std::vector<test::ItemRect> rows;
        for (std::size_t k = 0; k < order.size(); ++k) {
            const auto r = row(k);
            if (!r) continue;
            if (rows.empty()) first = k;
            EXPECT_EQ(k, first + rows.size()) << "a gap in the rows, step " << step;
            if (!rows.empty()) {
                EXPECT_NEAR(r->min.y, rows.back().min.y + 30.0f, 0.5f) << step;
            }
            rows.push_back(*r);
        }
        ASSERT_FALSE(rows.empty()) << step;
        if (first > 0) {
            EXPECT_LE(rows.front().min.y, view.Min.y + 0.5f) << step;
        }
        if (first + rows.size() < order.size()) {
            EXPECT_GE(rows.back().max.y, view.Max.y - 0.5f) << step;
        }
        ASSERT_TRUE(ui->wheel("bw-tree-scroll", -2.3f));
        ui->frame();
    }
    EXPECT_FALSE(row(0));
    EXPECT_TRUE(row(order.size() - 1));  // the list's end was reached, in its place
}

// Rows are all one height: a name longer than the sidebar stays on its row,
// cut with "…", and the row's hover text gives it whole (a wrapped name was
// drawn over the rows below it).
TEST_F(Browse, LongNamesStayOnTheirRowsWithTheWholeNameOnHover) {
    const std::string folder = "A folder with a really long name that will not fit in the sidebar at all";
    const std::string title = "A note whose title is far too long for the sidebar to show on one line";
    note(folder + "/long.md", "title: " + title);
    note(folder + "/short.md", "title: Short");
    note("after.md", "title: After");
    start();
    ASSERT_TRUE(ui->click("arrow:" + folder));
    ui->frames(2);
    std::vector<test::ItemRecord> rows;
    for (const auto& item : ui->items())
        if (item.label.starts_with("folder:") || item.label.starts_with("note:")) rows.push_back(item);
    ASSERT_GE(rows.size(), 5u) << ui->describe_items();
    for (const test::DrawnText& t : ui->drawn_texts()) {
        if (t.in_tooltip || t.window.find("bw-tree-scroll") == std::string::npos) continue;
        const float line = ImGui::GetFontSize();
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const test::ItemRecord& r) {
            return t.pos.y + line * 0.5f >= r.rect.min.y && t.pos.y + line * 0.5f < r.rect.max.y;
        });
        ASSERT_NE(row, rows.end()) << "\"" << t.text << "\" drawn between rows";
        EXPECT_GE(t.pos.y, row->rect.min.y - 1.0f) << "\"" << t.text << "\" leaves " << row->label;
        EXPECT_LE(t.pos.y + line, row->rect.max.y + 1.0f) << "\"" << t.text << "\" leaves " << row->label;
        if (t.width > 0) EXPECT_LE(t.pos.x + t.width, row->rect.max.x + 1.0f) << t.text;
    }
    EXPECT_TRUE(ui->saw_text("…"));
    struct Hover {
        std::string row, whole;
    } hovers[] = {{"folder:" + folder, folder}, {"note:" + folder + "/long.md", title}};
    for (const Hover& h : hovers) {
        ASSERT_TRUE(ui->hover(h.row));
        ui->advance(1.0f);
        ui->frame();
        const auto tips = ui->tooltip_texts();
        EXPECT_NE(std::find(tips.begin(), tips.end(), h.whole), tips.end()) << h.row;
    }
}

// Menus and hover texts keep their own padding inside the sidebar and the
// grid, whose scroll areas set padding and spacing to zero, and a menu ends
// below its last entry (the card menu's frame ran to the window's bottom).
// The card menu opens at the pointer, down and to the right, in a small
// window where there is room for it below the click.
TEST_F(Browse, CardMenuOpensAtThePointer) {
    note("card.md", "title: Card one");
    start();
    ui->set_display_size(ImVec2(880, 560));
    ui->frames(3);
    const auto card = ui->item_rect("card:card.md");
    ASSERT_TRUE(card);
    const ImVec2 at(card->min.x + 40.0f, card->max.y - 4.0f);
    ui->click_at(at, ImGuiMouseButton_Right);
    ui->frames(3);  // the menu takes its size
    ASSERT_FALSE(ui->context()->OpenPopupStack.empty());
    const ImGuiWindow* menu = ui->context()->OpenPopupStack.back().Window;
    ASSERT_TRUE(menu);
    ASSERT_LT(at.y + menu->Size.y, 560.0f) << "the menu has room below the click";
    EXPECT_NEAR(menu->Pos.y, at.y, 3.0f);
    EXPECT_NEAR(menu->Pos.x, at.x, 3.0f);
}

TEST_F(Browse, MenusAndHoverTextsHaveTheirPadding) {
    note("work/card.md", "title: Card one");
    start();
    ASSERT_TRUE(ui->click("arrow:work"));
    ui->frames(2);
    ASSERT_TRUE(ui->hover("note:work/card.md"));
    ui->advance(1.0f);
    ui->frame();
    const ImGuiWindow* tip = nullptr;
    for (const test::DrawnText& t : ui->drawn_texts())
        if (t.in_tooltip && t.text == "Card one") tip = ImGui::FindWindowByName(t.window.c_str());
    ASSERT_TRUE(tip) << "no hover text over the row";
    EXPECT_GE(tip->WindowPadding.x, 6.0f);
    EXPECT_GE(tip->WindowPadding.y, 4.0f);
    struct Menu {
        const char* row;
        const char* first;
        const char* last;
    } menus[] = {
        {"card:work/card.md", "###bw-card-edit", "###bw-card-delete"},
        {"folder:work", "###bw-new-note-here", "###bw-new-note-here"},
        {"note:work/card.md", nullptr, nullptr},
    };
    for (const Menu& m : menus) {
        SCOPED_TRACE(m.row);
        ASSERT_TRUE(ui->click(m.row, ImGuiMouseButton_Right));
        ui->frames(3);  // the menu takes its size
        ASSERT_FALSE(ui->context()->OpenPopupStack.empty());
        const ImGuiWindow* menu = ui->context()->OpenPopupStack.back().Window;
        ASSERT_TRUE(menu);
        EXPECT_GE(menu->WindowPadding.x, 8.0f);
        EXPECT_GE(menu->WindowPadding.y, 6.0f);
        if (m.first) {
            const auto first = ui->item_rect(m.first), last = ui->item_rect(m.last);
            ASSERT_TRUE(first && last) << ui->describe_items();
            EXPECT_GE(first->min.x, menu->Pos.x + 8.0f);
            EXPECT_GE(first->min.y, menu->Pos.y + 6.0f);
            EXPECT_LE(menu->Pos.y + menu->Size.y, last->max.y + menu->WindowPadding.y + 2.0f);
            EXPECT_GE(menu->Pos.y + menu->Size.y, last->max.y + 6.0f);
        }
        ui->press(ImGuiKey_Escape);
        ui->frames(2);
    }
}

}  // namespace
}  // namespace bw
