#pragma once
// An App over a temporary workspace with a few notes, for the dialog tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/app.h"
#include "app/app_fixture.h"
#include "app/note_lifecycle.h"
#include "support/temp_dir.h"

namespace bw::test {

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        write_note_file(f.workspace() / "idea.md", "Idea", "first thoughts\n");
        write_note_file(f.workspace() / "sub" / "plan.md", "Plan", "the plan\n");
        std::filesystem::create_directories(f.workspace() / "a" / "b");
        std::filesystem::create_directories(f.workspace() / "c");
        f.write_settings();
        app = f.make();
    }

    std::filesystem::path ws() const { return f.workspace(); }

    // Opens a listed note and types `text` over its body (unsaved).
    void open_and_edit(const std::string& rel, const std::string& text) {
        auto i = find_note_index(*app, ws() / rel);
        ASSERT_TRUE(i.has_value()) << rel;
        ASSERT_TRUE(open_note(*app, app->notes[*i], std::nullopt));
        app->editor_text = text;
        app->dirty = true;
        app->last_edit = app->now();
    }

    std::string status() const { return app->status ? app->status->text : std::string(); }

    // The entries of the workspace's .trash folder.
    std::vector<std::filesystem::path> trash_entries() const {
        std::vector<std::filesystem::path> out;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(ws() / ".trash", ec)) out.push_back(e.path());
        std::sort(out.begin(), out.end());
        return out;
    }

    AppFixture f;
    std::unique_ptr<App> app;
};

}  // namespace bw::test
