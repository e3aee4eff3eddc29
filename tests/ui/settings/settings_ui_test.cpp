// The Settings window in a headless GUI over a temporary workspace, drawn by
// the real frame (App::update): every section's controls edit the Config
// and reach the settings file when the window is saved; the language picker
// switches the interface; a half-typed workspace path never becomes the
// workspace; the readiness lines; a connection test against the loopback
// fake server.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>

#include "app/note_lifecycle.h"
#include "i18n/languages.h"
#include "llm/fake_http_server.h"
#include "llm/provider.h"
#include "shape/display_text.h"
#include "shape/shaping.h"
#include "support/env_var.h"
#include "support/fake_programs.h"
#include "support/ui_harness.h"
#include "imgui_internal.h"
#include "ui/dialogs/delete_dialog.h"
#include "ui/dialogs/dialog_fixture.h"
#include "ui/widgets/kit.h"

namespace bw::test {
namespace {

class SettingsUi : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        app->seams.set_clipboard = [this](std::string_view t) { clipboard.emplace_back(t); };
        ui.set_ui([this] { app->update(); });
        ui.frame();
    }
    void open_settings() {
        app->dialog = dlg::Settings{};
        ui.frames(3);  // auto-sized windows and framed boxes settle
    }
    bool settings_open() const { return app->dialog == Dialog(dlg::Settings{}); }
    Config on_disk() const { return load_config(); }
    // Picks the first language the search finds, with Enter in the field.
    void choose_language(std::string_view search) {
        ASSERT_TRUE(ui.replace_text("###bw-language-search", search));
        ui.press(ImGuiKey_Enter);
        ui.frames(2);
    }

    EnvVar anthropic_key{"ANTHROPIC_API_KEY", std::nullopt};
    EnvVar openai_key{"OPENAI_API_KEY", std::nullopt};
    // Tall enough that the whole form shows without scrolling.
    UiHarness ui{HarnessOptions{.display_size = {1380.0f, 2900.0f}}};
    std::vector<std::string> clipboard;
};

TEST_F(SettingsUi, ControlsEditTheConfigAndSaveAndCloseWritesThem) {
    open_settings();
    // A provider card writes the whole record at once (through SetProvider).
    ASSERT_TRUE(ui.click(tr("Claude サブスクリプション（Pro / Max）", "Claude subscription (Pro / Max)")));
    ui.frame();
    EXPECT_EQ(app->config.provider, Provider::ClaudeSubscription);
    EXPECT_EQ(on_disk().provider, Provider::ClaudeSubscription);

    ASSERT_TRUE(ui.type_into("###bw-excluded-folders", "archive, tmp"));
    ASSERT_TRUE(ui.click("Show pinned at top"));
    ASSERT_TRUE(ui.type_into("###bw-cli-claude", "/opt/claude/bin/claude"));
    ASSERT_TRUE(ui.click("##bw-model-claude-code"));
    ui.frames(2);  // the list opens
    ASSERT_TRUE(ui.click("Sonnet (balanced)"));
    ASSERT_TRUE(ui.click("##bw-effort"));
    ui.frames(2);
    ASSERT_TRUE(ui.click("high (thorough)"));
    ui.frame();

    EXPECT_EQ(app->config.ignore_dirs, (std::vector<std::string>{"archive", "tmp"}));
    EXPECT_FALSE(app->config.show_pinned_languages);
    EXPECT_EQ(app->config.claude_cli, "/opt/claude/bin/claude");
    EXPECT_EQ(app->config.claude_cli_model, "sonnet");
    EXPECT_EQ(app->config.effort, "high");
    // Claude Code has an effort row, but no output limit and no thinking switch.
    EXPECT_FALSE(ui.find_item("##bw-max-tokens"));
    EXPECT_FALSE(ui.find_item("###bw-show-thinking"));
    EXPECT_TRUE(ui.saw_text_ignoring_spaces("First-time setup"));
    EXPECT_TRUE(on_disk().ignore_dirs.empty()) << "only written with the window";

    ASSERT_TRUE(ui.click("Save and close"));
    EXPECT_FALSE(settings_open());
    const Config saved = on_disk();
    EXPECT_EQ(saved.ignore_dirs, (std::vector<std::string>{"archive", "tmp"}));
    EXPECT_FALSE(saved.show_pinned_languages);
    EXPECT_EQ(saved.claude_cli_model, "sonnet");
    EXPECT_EQ(saved.effort, "high");
}

// A caption sits on the middle of its widget whatever that widget's inner
// margin: the slim path and key fields line up as the full-height combo does.
TEST_F(SettingsUi, RowCaptionsAreCentredOnTheirFields) {
    auto caption_offset = [&](std::string_view caption, std::string_view widget) -> std::optional<float> {
        const auto rect = ui.item_rect(widget);
        if (!rect) return std::nullopt;
        for (const auto& t : ui.drawn_texts())
            if (t.text.starts_with(caption) && t.pos.y > rect->min.y - 20.0f && t.pos.y < rect->max.y)
                return t.pos.y - rect->center().y;
        return std::nullopt;
    };
    // The program's themes pad frames more than the slim fields do.
    ImGui::GetStyle().FramePadding.y = 8.0f;
    open_settings();
    const auto model = caption_offset("Model", "##bw-model-anthropic");
    const auto key = caption_offset("API", "###bw-api-key-ANTHROPIC_API_KEY");
    ASSERT_TRUE(model) << "model";
    ASSERT_TRUE(key) << "key";
    EXPECT_NEAR(*key, *model, 1.0f);

    app->config.provider = Provider::ClaudeSubscription;
    ui.frames(2);
    const auto exe = caption_offset("Executable", "###bw-cli-claude");
    ASSERT_TRUE(exe);
    EXPECT_NEAR(*exe, *model, 1.0f);
}

TEST_F(SettingsUi, ApiProvidersShowKeyModelOutputLimitAndThinking) {
    open_settings();
    ASSERT_TRUE(ui.type_into("###bw-model-anthropic-id", "x"));  // free model id: "claude-opus-5x"
    EXPECT_EQ(app->config.model, "claude-opus-5x");
    ASSERT_TRUE(ui.click("Show thinking summary"));
    EXPECT_TRUE(app->config.show_thinking);
    ASSERT_TRUE(ui.find_item("##bw-max-tokens"));

    ASSERT_TRUE(ui.click("ChatGPT subscription (Plus / Pro)"));
    ui.frames(2);
    // Codex: no effort, output limit or thinking controls; a free model field.
    EXPECT_FALSE(ui.find_item("##bw-effort"));
    EXPECT_FALSE(ui.find_item("##bw-max-tokens"));
    EXPECT_FALSE(ui.find_item("###bw-show-thinking"));
    EXPECT_TRUE(ui.find_item("###bw-model-codex-id"));

    ASSERT_TRUE(ui.click("OpenAI API (API key)"));
    ui.frames(2);
    EXPECT_FALSE(ui.find_item("###bw-openai-base-url")) << "Advanced starts closed";
    ASSERT_TRUE(ui.click("###bw-openai-advanced"));
    ui.frame();
    EXPECT_TRUE(ui.find_item("###bw-openai-base-url"));
}

TEST_F(SettingsUi, ApiKeysAreMaskedAndOnlyWrittenToTheOwnerOnlySettingsFile) {
    open_settings();
    EXPECT_TRUE(ui.saw_text("Enter a key or set the ANTHROPIC_API_KEY environment variable"));
    ASSERT_TRUE(ui.type_into("###bw-api-key-ANTHROPIC_API_KEY", "sk-ant-SECRET123"));
    ui.frame();
    EXPECT_EQ(app->config.api_key, "sk-ant-SECRET123");
    for (const DrawnText& t : ui.drawn_texts()) EXPECT_EQ(t.text.find("SECRET"), std::string::npos) << t.text;
    for (const ItemRecord& i : ui.items()) EXPECT_EQ(i.label.find("SECRET"), std::string::npos) << i.label;
    EXPECT_FALSE(ui.saw_text("ANTHROPIC_API_KEY environment variable")) << "a typed key needs no hint";
    ASSERT_TRUE(ui.click("Save and close"));
    EXPECT_EQ(on_disk().api_key, "sk-ant-SECRET123");
    struct stat st {};
    ASSERT_EQ(stat(f.settings_file().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(clipboard.empty());
}

TEST_F(SettingsUi, EscapeClosesWithoutWritingButKeepsTheEditsInMemory) {
    open_settings();
    ASSERT_TRUE(ui.type_into("###bw-excluded-folders", "drafts"));
    ui.press(ImGuiKey_Escape);
    ui.frame();
    EXPECT_FALSE(settings_open());
    EXPECT_EQ(app->config.ignore_dirs, std::vector<std::string>{"drafts"});
    EXPECT_TRUE(on_disk().ignore_dirs.empty());
}

TEST_F(SettingsUi, AFailedSaveAndCloseSaysSo) {
    open_settings();
    std::filesystem::remove_all(f.settings_file().parent_path());
    write_file(f.settings_file().parent_path(), "not a folder");
    ASSERT_TRUE(ui.click("Save and close"));
    EXPECT_TRUE(status().starts_with("Save failed: ")) << status();
}

TEST_F(SettingsUi, PrintersButtonWritesOnceAndOpensThePrintersWindow) {
    open_settings();
    ASSERT_TRUE(ui.type_into("###bw-excluded-folders", "old"));
    ASSERT_TRUE(ui.click("Printers and drivers…"));
    EXPECT_EQ(app->dialog, Dialog(dlg::Printers{}));
    EXPECT_EQ(on_disk().ignore_dirs, std::vector<std::string>{"old"});
}

TEST_F(SettingsUi, CopySettingsFilePathPutsThePathOnTheClipboard) {
    std::filesystem::remove(f.settings_file());
    open_settings();
    ASSERT_TRUE(ui.click("Copy settings file path"));
    ASSERT_EQ(clipboard.size(), 1u);
    EXPECT_EQ(clipboard[0], f.settings_file().string());
    EXPECT_EQ(status(), "Copied to clipboard");
    EXPECT_TRUE(settings_open());
}

TEST_F(SettingsUi, ThemeTilesPairingChipsAndSizeSlidersInTheForm) {
    open_settings();
    ASSERT_TRUE(ui.click("Paper###bw-theme-tile"));
    EXPECT_EQ(app->config.theme, Theme::Paper);
    EXPECT_EQ(on_disk().theme, Theme::Paper);  // the action saves it
    EXPECT_EQ(status(), "Theme: Paper");
    ui.frame();
    ASSERT_TRUE(ui.find_item("Match theme → Serif"));
    EXPECT_TRUE(ui.saw_text_ignoring_spaces("Serif for both text and")) << "the effective pairing's note";

    app->reapply_theme = false;
    ASSERT_TRUE(ui.drag("###bw-body-size", {40.0f, 0.0f}));
    EXPECT_NE(app->config.font_size, 14.0f);
    EXPECT_EQ(std::fmod(app->config.font_size * 2.0f, 1.0f), 0.0f) << "steps of 0.5";
    EXPECT_TRUE(app->reapply_theme);
    EXPECT_EQ(on_disk().font_size, 14.0f) << "written with the window";
}

// --- the language picker

TEST_F(SettingsUi, ChoosingALanguageSwitchesTheInterfaceOnTheNextFrame) {
    open_settings();
    EXPECT_TRUE(ui.saw_text("Language"));
    choose_language("日本");
    EXPECT_EQ(app->config.language, LanguageChoice::fixed(JAPANESE_ROW));
    EXPECT_EQ(language_choice_from_stored(language_choice_stored(on_disk().language)), app->config.language);
    EXPECT_EQ(ui_language_row(), JAPANESE_ROW);
    ui.frame();
    EXPECT_TRUE(ui.saw_text_ignoring_spaces("言語 / Language"));
    EXPECT_TRUE(ui.find_item("保存して閉じる###bw-settings-save"));
    EXPECT_FALSE(app->config.language.is_system());

    // Arabic: a right-to-left interface; the set-up steps count from the
    // reading side.
    choose_language("arab");
    const std::uint8_t arabic = *language_row_by_code("ar");
    EXPECT_EQ(app->config.language, LanguageChoice::fixed(arabic));
    EXPECT_TRUE(ui_is_right_to_left());
    ASSERT_TRUE(ui.click(tr("Claude サブスクリプション（Pro / Max）", "Claude subscription (Pro / Max)")));
    ui.frames(2);
    // Drawn word by word from the right edge: the number first.
    const auto step = ui.drawn_words(std::string(tr("下の「接続テスト」を押す", "Press “Test connection” below")) + " .3");
    ASSERT_FALSE(step.empty()) << "the third step, word by word";
    EXPECT_EQ(step.front().text, ".3");
    EXPECT_GT(step.front().pos.x, step.back().pos.x);
    // Its row, selected, in its own script (in display order).
    EXPECT_TRUE(ui.saw_text(shape_text("العربية", true)));

    choose_language("english");
    EXPECT_EQ(ui_language_row(), ENGLISH_ROW);
    EXPECT_FALSE(ui_is_right_to_left());
    ui.frames(2);
    EXPECT_TRUE(ui.saw_text("3. Press “Test connection” below"));
}

// The pinned-first checkbox stands beside the language search field when its
// caption fits there, else on the row below; never past the form's right
// edge (into its margin, or cut off). The search text stays after a choice, so
// the field's clear button takes its room too.
TEST_F(SettingsUi, PinnedCheckboxGoesBelowTheSearchWhenItsCaptionIsLong) {
    open_settings();
    struct Case {
        const char* search;
        bool beside;
    } cases[] = {{"english", true}, {"italiano", false}};
    for (const Case& c : cases) {
        choose_language(c.search);
        ui.frames(2);
        const auto field = ui.find_item("###bw-language-search");
        const auto check = ui.find_item("###bw-show-pinned");
        ASSERT_TRUE(field && check) << c.search;
        ImGuiContext* saved = ImGui::GetCurrentContext();
        ImGui::SetCurrentContext(ui.context());
        const ImGuiWindow* form = ImGui::FindWindowByName(check->window.c_str());
        ImGui::SetCurrentContext(saved);
        ASSERT_NE(form, nullptr) << check->window;
        EXPECT_LE(check->rect.max.x, form->ContentRegionRect.Max.x + 0.5f) << c.search << ": past the right edge";
        EXPECT_EQ(check->rect.min.y < field->rect.max.y, c.beside) << c.search;
    }
}

TEST_F(SettingsUi, ClickingTheChosenLanguageQueuesNothing) {
    app->config.language = LanguageChoice::fixed(*language_row_by_code("fr"));
    open_settings();
    ASSERT_TRUE(ui.replace_text("###bw-language-search", "fre"));
    ui.frame();
    ASSERT_TRUE(ui.find_item("French"));
    app->status.reset();
    ASSERT_TRUE(ui.click("French"));
    EXPECT_FALSE(app->status) << "no SetLanguage ran";
    ASSERT_TRUE(ui.replace_text("###bw-language-search", "kanji"));
    ui.frame();
    EXPECT_TRUE(ui.saw_text("No matching languages"));
    EXPECT_FALSE(ui.find_item("###bw-language-row"));
}

TEST_F(SettingsUi, PinningWritesAtOnceAndResetRestoresTheMajorLanguages) {
    open_settings();
    ASSERT_TRUE(ui.find_item("###bw-pinned-ja"));
    EXPECT_FALSE(ui.find_item("###bw-reset-pinned"));
    ASSERT_TRUE(ui.replace_text("###bw-language-search", "日本"));
    ui.frame();
    EXPECT_FALSE(ui.find_item("###bw-pinned-ja")) << "no pinned area while searching";
    ASSERT_TRUE(ui.click("Unpin"));
    const std::vector<std::string> without_ja = {"en", "zh-Hans", "es", "fr", "de", "pt", "ru"};
    EXPECT_EQ(app->config.pinned_languages, without_ja);
    EXPECT_EQ(on_disk().pinned_languages, without_ja);

    ASSERT_TRUE(ui.click("###bw-language-clear"));
    ui.frame();
    EXPECT_TRUE(app->language_search.empty());
    EXPECT_FALSE(ui.find_item("###bw-pinned-ja"));
    ASSERT_TRUE(ui.click("Reset to major languages"));
    ui.frame();
    EXPECT_TRUE(ui.find_item("###bw-pinned-ja"));
    EXPECT_EQ(app->config.pinned_languages.size(), 8u);
    EXPECT_EQ(on_disk().pinned_languages, without_ja) << "reset is written with the window";

    // A chip chooses its language.
    ASSERT_TRUE(ui.click("###bw-pinned-de"));
    EXPECT_EQ(app->config.language, LanguageChoice::fixed(*language_row_by_code("de")));
}

// --- the workspace field

TEST_F(SettingsUi, AHalfTypedWorkspaceNeverBecomesTheWorkspace) {
    const std::size_t notes = app->notes.size();
    open_settings();
    ASSERT_TRUE(ui.replace_text("###bw-workspace", "/"));
    EXPECT_EQ(app->config.workspace, "/");
    EXPECT_EQ(app->scanned_workspace, ws());
    EXPECT_FALSE(ui.saw_text("This folder doesn't exist yet"));

    // The change check keeps watching the scanned folder, never "/".
    write_note_file(ws() / "later.md", "Later", "written by another program\n");
    f.advance(std::chrono::seconds(5));
    ui.frames(2);
    EXPECT_EQ(app->notes.size(), notes + 1);
    EXPECT_EQ(app->tree.path, ws());

    ASSERT_TRUE(ui.replace_text("###bw-workspace", f.path("nowhere").string()));
    ui.frame();
    EXPECT_TRUE(ui.saw_text("⚠ This folder doesn't exist yet (Reload creates it)"));
    ui.press(ImGuiKey_Escape);
    ui.frame();

    // New notes, the trash and Move stay in the scanned workspace.
    EXPECT_EQ(current_folder(*app), ws());
    app->actions.push_back(act::NewNote{current_folder(*app)});
    ui.frame();
    EXPECT_TRUE(std::filesystem::exists(ws() / "Untitled note.md"));
    move_note_to_trash(*app, ws() / "idea.md");
    EXPECT_EQ(trash_entries().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(f.path("nowhere")));

    // A Reload from elsewhere (Ctrl+R) keeps the last workspace while the
    // typed folder doesn't exist.
    app->actions.push_back(act::Reload{});
    ui.frame();
    EXPECT_EQ(app->scanned_workspace, ws());
    EXPECT_FALSE(app->notes.empty());
}

TEST_F(SettingsUi, ReloadCreatesTheTypedFolderWritesTheSettingsAndScansIt) {
    open_settings();
    const std::filesystem::path other = f.path("other") / "notes";
    ASSERT_TRUE(ui.replace_text("###bw-workspace", "  " + other.string() + " "));
    EXPECT_EQ(app->config.workspace, other);  // trimmed
    ASSERT_TRUE(ui.click("###bw-settings-reload"));
    EXPECT_TRUE(std::filesystem::is_directory(other));
    EXPECT_EQ(on_disk().workspace, other);
    EXPECT_EQ(app->scanned_workspace, other);
    EXPECT_TRUE(app->notes.empty());
    EXPECT_EQ(status(), "Loaded 0 notes");
    ui.frame();
    EXPECT_FALSE(ui.saw_text("This folder doesn't exist yet"));
    EXPECT_EQ(current_folder(*app), other);
}

TEST_F(SettingsUi, ReloadOfAnExistingTypedFolderTakesItAndLeavesTheOldFolderSelection) {
    write_note_file(f.path("second") / "a.md", "A", "a\n");
    app->selected_folder = "sub";
    open_settings();
    ASSERT_TRUE(ui.replace_text("###bw-workspace", f.path("second").string()));
    app->actions.push_back(act::Reload{});
    ui.frame();
    EXPECT_EQ(app->scanned_workspace, f.path("second"));
    ASSERT_EQ(app->notes.size(), 1u);
    EXPECT_EQ(app->notes[0].rel_path, "a.md");
    EXPECT_FALSE(app->selected_folder) << "a key of the other workspace";
}

// "~", a relative path, an empty text and a file typed into the field, then
// Reload: the folder scanned is the one the next start reads back, and
// nothing lands in the directory the program happened to start in.
TEST_F(SettingsUi, ReloadResolvesHomeAndRelativePathsAndKeepsTheWorkspaceForEmptyOrFile) {
    const std::filesystem::path home = f.path("home"), cwd = f.path("cwd");
    std::filesystem::create_directories(home);
    std::filesystem::create_directories(cwd);
    write_note_file(cwd / "a-file", "F", "not a folder\n");
    EnvVar home_var{"HOME", home.string()};
    const std::filesystem::path old_cwd = std::filesystem::current_path();
    std::filesystem::current_path(cwd);
    struct Back {
        std::filesystem::path to;
        ~Back() { std::filesystem::current_path(to); }
    } back{old_cwd};

    struct Case {
        std::string typed;
        std::optional<std::filesystem::path> taken;  // none: the last workspace stays
    };
    const Case cases[] = {
        {"~/notes", home / "notes"},
        {"~", home},
        {"rel/notes", cwd / "rel" / "notes"},
        {"", std::nullopt},
        {(cwd / "a-file").string(), std::nullopt},
    };
    open_settings();
    for (const Case& c : cases) {
        SCOPED_TRACE("typed: \"" + c.typed + "\"");
        const std::filesystem::path before = app->scanned_workspace;
        ASSERT_TRUE(ui.replace_text("###bw-workspace", c.typed));
        ASSERT_TRUE(ui.click("###bw-settings-reload"));
        ui.frame();
        if (c.taken) {
            EXPECT_EQ(app->scanned_workspace, *c.taken);
            EXPECT_EQ(app->config.workspace, *c.taken);
            EXPECT_EQ(on_disk().workspace, *c.taken);
            EXPECT_TRUE(std::filesystem::is_directory(*c.taken));
        } else {
            EXPECT_EQ(app->scanned_workspace, before);
        }
        EXPECT_FALSE(std::filesystem::exists(cwd / "~"));
        EXPECT_TRUE(std::filesystem::is_regular_file(cwd / "a-file"));
    }
}

// --- AI connection

TEST_F(SettingsUi, ReadinessLineForEachProviderWithAndWithoutKeys) {
    FakePrograms programs;
    const std::filesystem::path claude = programs.add("claude", "exit 0");
    const std::filesystem::path codex = programs.add("codex", "exit 0");
    struct Case {
        const char* name;
        std::function<void(Config&)> set;
        bool ready;
    };
    const Case cases[] = {
        {"anthropic without key", [](Config& c) { c.provider = Provider::AnthropicApi; }, false},
        {"anthropic with key", [](Config& c) { c.provider = Provider::AnthropicApi; c.api_key = "sk-ant-k"; }, true},
        {"openai without key", [](Config& c) { c.provider = Provider::OpenAiApi; }, false},
        {"openai with key", [](Config& c) { c.provider = Provider::OpenAiApi; c.openai_api_key = "sk-k"; }, true},
        {"claude code missing", [](Config& c) { c.provider = Provider::ClaudeSubscription; c.claude_cli = "/nowhere/claude"; }, false},
        {"claude code found", [&](Config& c) { c.provider = Provider::ClaudeSubscription; c.claude_cli = claude.string(); }, true},
        {"codex missing", [](Config& c) { c.provider = Provider::ChatGptSubscription; c.codex_cli = "/nowhere/codex"; }, false},
        {"codex found", [&](Config& c) { c.provider = Provider::ChatGptSubscription; c.codex_cli = codex.string(); }, true},
    };
    open_settings();
    for (const Case& c : cases) {
        Config config = default_config();
        config.workspace = ws();
        c.set(config);
        app->config = config;
        ui.frames(2);
        const ProviderStatus s = provider_status(app->config);
        EXPECT_EQ(s.ready, c.ready) << c.name;
        EXPECT_TRUE(ui.saw_text_ignoring_spaces((c.ready ? "✔ " : "⚠ ") + s.text))
            << c.name << ": " << s.text;
    }
    // The key from the environment: the field stays empty, the line says so.
    EnvVar env_key("ANTHROPIC_API_KEY", "sk-ant-env");
    app->config.provider = Provider::AnthropicApi;
    app->config.api_key.clear();
    ui.frames(2);
    EXPECT_TRUE(ui.saw_text("✔ Using the ANTHROPIC_API_KEY environment variable"));
    EXPECT_TRUE(ui.saw_text_ignoring_spaces("✔ " + provider_status(app->config).text));
}

// "Test connection" writes the settings, closes the window and runs one
// request through the real worker against a loopback server; the answer
// shows in the assistant panel.
TEST_F(SettingsUi, TestConnectionRunsAgainstTheFakeServerAndShowsTheReply) {
    FakeHttpServer server;
    auto sse = [](std::string_view json) { return "data: " + std::string(json) + "\n\n"; };
    server.script({Piece::bytes(sse_head()),
                   Piece::bytes(sse(R"({"type":"response.output_text.delta","delta":"Connection works."})")),
                   Piece::bytes(sse(R"({"type":"response.completed","response":{"usage":{"input_tokens":9,"output_tokens":3}}})"))});
    app->config.provider = Provider::OpenAiApi;
    app->config.openai_api_key = "sk-test";
    app->config.openai_base_url = server.base_url() + "/v1";

    std::mutex m;
    std::condition_variable woke;
    int wakes = 0;
    app->seams.request_repaint_after = [&](AppClock::duration delay) {
        if (delay != AppClock::duration::zero()) return;
        std::lock_guard lock(m);
        ++wakes;
        woke.notify_all();
    };
    open_settings();
    ASSERT_TRUE(ui.click("Test connection"));
    EXPECT_FALSE(settings_open());
    EXPECT_EQ(on_disk().openai_base_url, server.base_url() + "/v1") << "written before the test";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int handled = 0;
    while (app->assistant.status == AssistantStatus::Running) {
        {
            std::unique_lock lock(m);
            woke.wait_until(lock, deadline, [&] { return wakes != handled; });
            handled = wakes;
        }
        ui.frame();
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the test run did not finish";
    }
    ASSERT_EQ(app->assistant.status, AssistantStatus::Done) << app->assistant.error.value_or("");
    EXPECT_EQ(app->assistant.result, "Connection works.");
    ui.frames(2);
    EXPECT_TRUE(app->config.llm_panel_open);
    EXPECT_TRUE(ui.saw_text("Connection works."));
    ASSERT_EQ(server.request_count(), 1u);
    EXPECT_EQ(server.request(0).target, "/v1/responses");
}

}  // namespace
}  // namespace bw::test
