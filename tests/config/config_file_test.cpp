// The settings file: golden layout, loading with normalisation, the private
// atomic write, the folder move and the copy kept of a file that fails to load.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <sys/stat.h>
#include <unistd.h>

#include "config/config.h"
#include "i18n/languages.h"
#include "temp_home.h"

namespace bw {
namespace {

namespace fs = std::filesystem;
using test::file_mode;
using test::read_file;
using test::write_file;

// The whole file as saved, compared as one string by four tests. A new key, a changed default or a
// different order must be entered here too. Lists go one element per line, an empty list stays
// "[]", an unset path is null, whole floats keep ".0", and no newline follows the last brace.
constexpr std::string_view DEFAULT_GOLDEN = R"({
  "workspace": "/ws",
  "language": "auto",
  "pinned_languages": [
    "en",
    "zh-Hans",
    "es",
    "fr",
    "de",
    "ja",
    "pt",
    "ru"
  ],
  "show_pinned_languages": true,
  "theme": "keep-light",
  "font_pairing": "auto",
  "font_size": 14.0,
  "editor_font_size": 15.0,
  "sidebar_width": 260.0,
  "split_ratio": 0.5,
  "last_open": null,
  "pane": "split",
  "ignore_dirs": [],
  "provider": "anthropic-api",
  "api_key": "",
  "model": "claude-opus-5",
  "openai_api_key": "",
  "openai_model": "gpt-6-astra",
  "openai_base_url": "https://api.openai.com/v1",
  "claude_cli": "",
  "claude_cli_model": "",
  "codex_cli": "",
  "codex_model": "",
  "max_tokens": 32768,
  "effort": "medium",
  "show_thinking": false,
  "llm_panel_open": false,
  "print": {
    "paper": "A4",
    "landscape": false,
    "text_size": "Medium",
    "header": true
  },
  "export_format": "Html",
  "export_dir": null
})";

// GoogleTest builds a new fixture for each test, so each one has its own `home` and no settings
// file or kept copy passes from one test to the next.
class ConfigFile : public ::testing::Test {
protected:
    test::TempHome home;
    // Sets the workspace by hand because DEFAULT_GOLDEN has "/ws" there; the other fields stay as
    // default_config gives them.
    Config defaults_at(const fs::path& ws) {
        Config c = default_config();
        c.workspace = ws;
        return c;
    }
};

TEST_F(ConfigFile, DefaultRecordIsWrittenByteForByte) {
    ASSERT_TRUE(save_config(defaults_at("/ws")));
    EXPECT_EQ(read_file(home.settings_file()), DEFAULT_GOLDEN);
    EXPECT_EQ(file_mode(home.settings_file()), 0600u);
    // The settings are written under the temporary name and then renamed, so that name must be
    // free again. There was no earlier file, so nothing had to be kept as .bad.
    EXPECT_FALSE(fs::exists(home.settings_dir() / "config.json.tmp"));
    EXPECT_FALSE(fs::exists(home.settings_dir() / "config.json.bad"));
}

TEST_F(ConfigFile, SavedRecordLoadsBackEqual) {
    Config c = defaults_at("/ws");
    c.language = LanguageChoice::fixed(*language_row_by_code("zh-Hant"));
    c.pinned_languages = {"ja"};
    c.ignore_dirs = {"Archive", "tmp"};
    c.split_ratio = 0.2f;
    c.font_size = 13.7f;
    c.last_open = "folder/ノート.md";
    c.export_dir = "/exports";
    c.api_key = "quote\" back\\ tab\t ctl\x01 é";
    c.print = {Paper::Legal, true, TextSize::Large, false};
    ASSERT_TRUE(save_config(c));
    std::string text = read_file(home.settings_file());
    EXPECT_NE(text.find(R"("language": "zh-hant")"), std::string::npos);
    EXPECT_NE(text.find(R"("split_ratio": 0.2,)"), std::string::npos);
    EXPECT_NE(text.find(R"("api_key": "quote\" back\\ tab\t ctl\u0001 é")"), std::string::npos);
    EXPECT_NE(text.find("  \"ignore_dirs\": [\n    \"Archive\",\n    \"tmp\"\n  ],\n"), std::string::npos);
    EXPECT_EQ(load_config(), c);
}

// Loading normalises the default record as well, so the expected value has to go through
// normalize_config before it is compared.
TEST_F(ConfigFile, FaultyOrMissingFilesGiveTheDefaultRecord) {
    Config defaults = default_config();
    normalize_config(defaults);
    EXPECT_EQ(load_config(), defaults);  // no file
    // A single bad value discards the whole record: with "Keep-Light" in the wrong case, the
    // readable model "m" is dropped too and the default model comes back.
    const char* cases[] = {"", "   \n", "\xEF\xBB\xBF{}", "{} x", "{}{}", R"({"theme": "Keep-Light", "model": "m"})",
                           "\xFF\xFE"};
    for (const char* text : cases) {
        write_file(home.settings_file(), text);
        EXPECT_EQ(load_config(), defaults) << text;
    }
    // Only whitespace may follow the closing brace; "{} x" above fails for the text after it.
    write_file(home.settings_file(), "{\"theme\": \"nord\"}\n \r\n\t");
    EXPECT_EQ(load_config().theme, Theme::Nord);
    // A folder at the file's place reads as missing.
    fs::remove(home.settings_file());
    // create_directories fails where a regular file has the name, which is why the file is removed
    // first.
    fs::create_directories(home.settings_file());
    EXPECT_EQ(load_config(), defaults);
}

TEST_F(ConfigFile, PipeAtTheFilesPlaceDoesNotBlock) {
    // Opening a FIFO for reading would wait for a writer forever.
    fs::create_directories(home.settings_dir());
    ASSERT_EQ(::mkfifo(home.settings_file().c_str(), 0600), 0);
    Config defaults = default_config();
    normalize_config(defaults);
    EXPECT_EQ(load_config(), defaults);
    // The save puts a regular file in the pipe's place. Opening the pipe itself for writing would
    // wait for a reader, and reading it back below would wait for a writer.
    ASSERT_TRUE(save_config(defaults_at("/ws")));
    EXPECT_EQ(read_file(home.settings_file()), DEFAULT_GOLDEN);
}

// Each document sets one key, and the table shows two kinds of repair. Numbers move to the nearest
// bound: max_tokens 1024 to 128000, font sizes 10 to 26, split ratio 0.2 to 0.8. Texts that are
// blank or not a known choice fall back to the default, but a usable one is kept untrimmed, as " m
// " shows.
TEST_F(ConfigFile, LoadBringsValuesIntoRange) {
    // 1e39 is past the largest float, about 3.4e38. A font size then takes the bound on its side
    // (26, or 10 for -1e39), while the split ratio goes to its default 0.5 and not to 0.8. A
    // workspace of one space is a relative path, not an empty one.
    struct Case {
        const char* doc;
        void (*check)(const Config&);
    } cases[] = {
        {R"({"max_tokens": 0})", [](const Config& c) { EXPECT_EQ(c.max_tokens, 1024u); }},
        {R"({"max_tokens": 1024})", [](const Config& c) { EXPECT_EQ(c.max_tokens, 1024u); }},
        {R"({"max_tokens": 1025})", [](const Config& c) { EXPECT_EQ(c.max_tokens, 1025u); }},
        {R"({"max_tokens": 200000})", [](const Config& c) { EXPECT_EQ(c.max_tokens, 128000u); }},
        {R"({"font_size": 8})", [](const Config& c) { EXPECT_EQ(c.font_size, 10.0f); }},
        {R"({"font_size": 30})", [](const Config& c) { EXPECT_EQ(c.font_size, 26.0f); }},
        {R"({"font_size": 1e39})", [](const Config& c) { EXPECT_EQ(c.font_size, 26.0f); }},
        {R"({"editor_font_size": -1e39})", [](const Config& c) { EXPECT_EQ(c.editor_font_size, 10.0f); }},
        {R"({"sidebar_width": 1000})", [](const Config& c) { EXPECT_EQ(c.sidebar_width, 560.0f); }},
        {R"({"split_ratio": 1e39})", [](const Config& c) { EXPECT_EQ(c.split_ratio, 0.5f); }},
        {R"({"split_ratio": 0.1})", [](const Config& c) { EXPECT_EQ(c.split_ratio, 0.2f); }},
        {R"({"split_ratio": 0.95})", [](const Config& c) { EXPECT_EQ(c.split_ratio, 0.8f); }},
        {R"({"effort": "Medium"})", [](const Config& c) { EXPECT_EQ(c.effort, "medium"); }},
        {R"({"effort": " high"})", [](const Config& c) { EXPECT_EQ(c.effort, "medium"); }},
        {R"({"effort": "xhigh"})", [](const Config& c) { EXPECT_EQ(c.effort, "xhigh"); }},
        {R"({"model": "   "})", [](const Config& c) { EXPECT_EQ(c.model, "claude-opus-5"); }},
        {R"({"model": " m "})", [](const Config& c) { EXPECT_EQ(c.model, " m "); }},
        {R"({"openai_model": "\t"})", [](const Config& c) { EXPECT_EQ(c.openai_model, "gpt-6-astra"); }},
        {R"({"openai_base_url": ""})",
         [](const Config& c) { EXPECT_EQ(c.openai_base_url, "https://api.openai.com/v1"); }},
        {R"({"workspace": "/abs/ws"})", [](const Config& c) { EXPECT_EQ(c.workspace, "/abs/ws"); }},
        {R"({"workspace": "/abs/./ws/"})", [](const Config& c) { EXPECT_EQ(c.workspace, "/abs/ws"); }},
        {R"({"workspace": " "})", [](const Config& c) { EXPECT_EQ(c.workspace, fs::current_path() / " "); }},
        {R"({"workspace": "rel/ws"})",
         [](const Config& c) { EXPECT_EQ(c.workspace, fs::current_path() / "rel/ws"); }},
        {R"({"workspace": "./ws"})", [](const Config& c) { EXPECT_EQ(c.workspace, fs::current_path() / "ws"); }},
    };
    for (const auto& c : cases) {
        write_file(home.settings_file(), c.doc);
        SCOPED_TRACE(c.doc);
        c.check(load_config());
    }
}

// The folders are made from the least to the most preferred, so each new one must win over those
// already there. With none on disk the answer is Documents/work, which is not the first candidate.
TEST_F(ConfigFile, EmptyWorkspaceBecomesFirstExistingCandidate) {
    // Written once for all the loads below: loading does not store the folder it picked, so the
    // next load chooses afresh.
    write_file(home.settings_file(), R"({"workspace": ""})");
    EXPECT_EQ(load_config().workspace, home.path() / "Documents" / "work");  // none exists
    fs::create_directories(home.path() / "BrindleWick");
    EXPECT_EQ(load_config().workspace, home.path() / "BrindleWick");
    fs::create_directories(home.path() / "Documents" / "work");
    EXPECT_EQ(load_config().workspace, home.path() / "Documents" / "work");
    fs::create_directories(home.path() / "ドキュメント" / "work");
    EXPECT_EQ(load_config().workspace, home.path() / "ドキュメント" / "work");
    EXPECT_EQ(default_workspace_dir(), home.path() / "ドキュメント" / "work");
}

TEST_F(ConfigFile, SettingsFolderFollowsXdgConfigHome) {
    setenv("XDG_CONFIG_HOME", (home.path() / "xdg").c_str(), 1);
    EXPECT_EQ(config_file_path(), home.path() / "xdg" / "brindlewick" / "config.json");
    // A relative value is ignored as if the variable were unset, so the settings do not depend on
    // the current folder.
    setenv("XDG_CONFIG_HOME", "relative/xdg", 1);
    EXPECT_EQ(config_file_path(), home.settings_file());
    // The environment belongs to the whole process; left set, the variable would reach the tests
    // that run after this one.
    unsetenv("XDG_CONFIG_HOME");
}

TEST_F(ConfigFile, OlderSettingsFolderIsMovedOnlyWhenAlone) {
    fs::path base = home.path() / ".config";
    write_file(base / "brindle-wick" / "config.json", R"({"theme": "nord"})");
    // The first load does the move itself and then reads from the new place, so a user's theme is
    // there at once, without a save.
    EXPECT_EQ(load_config().theme, Theme::Nord);
    EXPECT_FALSE(fs::exists(base / "brindle-wick"));
    EXPECT_EQ(read_file(base / "brindlewick" / "config.json"), R"({"theme": "nord"})");

    // Both exist: neither is touched.
    write_file(base / "brindle-wick" / "config.json", R"({"theme": "paper"})");
    // The newer folder wins: "paper" in the older one is not read, and its file stays where it is.
    EXPECT_EQ(load_config().theme, Theme::Nord);
    EXPECT_TRUE(fs::exists(base / "brindle-wick" / "config.json"));

    // The older name is a file: nothing moves.
    fs::remove_all(base);
    write_file(base / "brindle-wick", "x");
    // Called for its side effect, the result dropped: working out the path is what would move an
    // older folder.
    config_file_path();
    EXPECT_FALSE(fs::exists(base / "brindlewick"));
    EXPECT_TRUE(fs::is_regular_file(base / "brindle-wick"));
}

// The temporary file is created exclusively, so a leftover one has to be removed first or no save
// would succeed again. The new file brings its own mode 0600, and the 0644 of the file it replaces
// is not carried over.
TEST_F(ConfigFile, PrivateWriteReplacesWiderModesAndStaleTemporaryFiles) {
    write_file(home.settings_file(), "{}");
    fs::permissions(home.settings_file(), fs::perms(0644));
    write_file(home.settings_dir() / "config.json.tmp", "stale");
    ASSERT_TRUE(save_config(defaults_at("/ws")));
    EXPECT_EQ(file_mode(home.settings_file()), 0600u);
    EXPECT_EQ(read_file(home.settings_file()), DEFAULT_GOLDEN);
    EXPECT_FALSE(fs::exists(home.settings_dir() / "config.json.tmp"));
}

TEST_F(ConfigFile, LinkAtTemporaryNameIsNotWrittenThrough) {
    fs::path victim = home.path() / "victim.txt";
    write_file(victim, "keep me");
    fs::create_directories(home.settings_dir());
    // Removing the temporary name takes away the link and not the file it leads to. Opening the
    // name for writing instead would follow the link and overwrite victim.txt.
    fs::create_symlink(victim, home.settings_dir() / "config.json.tmp");
    ASSERT_TRUE(save_config(defaults_at("/ws")));
    EXPECT_EQ(read_file(victim), "keep me");
    EXPECT_EQ(read_file(home.settings_file()), DEFAULT_GOLDEN);
}

TEST_F(ConfigFile, FailedWriteLeavesTargetUntouched) {
    // A folder at the temporary name cannot be removed by unlink, so the
    // exclusive creation fails.
    write_file(home.settings_file(), "{\"theme\": \"nord\"}");
    // The "sub" folder keeps the temporary name from being cleared even by a call that removes
    // empty folders.
    fs::create_directories(home.settings_dir() / "config.json.tmp" / "sub");
    auto r = save_config(defaults_at("/ws"));
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().find("os error"), std::string::npos);
    EXPECT_EQ(read_file(home.settings_file()), "{\"theme\": \"nord\"}");
}

TEST_F(ConfigFile, FailedRenameLeavesNoTemporaryFileBehind) {
    // A non-empty folder where the settings file belongs: everything up to
    // the rename succeeds, the rename itself fails.
    fs::create_directories(home.settings_file() / "keep");
    auto r = save_config(defaults_at("/ws"));
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().find("os error"), std::string::npos);
    EXPECT_TRUE(fs::is_directory(home.settings_file() / "keep"));
    // When the rename fails, the temporary file already holds the complete settings, which can
    // include API keys, so the failing save has to delete it.
    EXPECT_FALSE(fs::exists(home.settings_dir() / "config.json.tmp"));
}

// The wrong-case theme makes the whole file fail, so the loaded record has no API key. Saving that
// record over the file would lose the only copy of the key, hence the copy under .bad.
TEST_F(ConfigFile, UnloadableFileIsKeptAsideBeforeTheFirstSave) {
    const std::string typo = R"({"theme": "Keep-Light", "api_key": "sk-secret"})";
    write_file(home.settings_file(), typo);
    Config loaded = load_config();
    EXPECT_EQ(loaded.api_key, "");
    ASSERT_TRUE(save_config(loaded));
    fs::path bad = home.settings_dir() / "config.json.bad";
    EXPECT_EQ(read_file(bad), typo);
    EXPECT_EQ(file_mode(bad), 0600u);
    // Once the file loads again, later saves leave the kept copy alone.
    Config again = load_config();
    // This save differs from the first in finding a file that loads. Copying that one to .bad as
    // well would overwrite the kept text, and the key with it.
    again.theme = Theme::Nord;
    ASSERT_TRUE(save_config(again));
    EXPECT_EQ(read_file(bad), typo);
}

// Every state a settings file can be found in: what loading reports, and
// what is on disk after the next save. Nothing the user wrote may vanish.
TEST_F(ConfigFile, EveryFaultySettingsFileIsReportedAndItsTextSurvivesTheSave) {
    // Replaced: the new settings stand in the file and there is no .bad. KeptAsBad: the same, with
    // the old bytes in .bad. Untouched: the save fails and the settings folder stays as it was.
    enum class After { Replaced, KeptAsBad, Untouched };
    struct Case {
        const char* name;
        std::string bytes;  // written as the settings file; empty: see `folder`
        SettingsFault fault;
        After after;
        bool folder = false;
    };
    const std::string valid = R"({"theme": "nord", "api_key": "sk-keep"})";
    // Damaged means the bytes were read but are no valid record; Unreadable means they were not
    // read, so there is no text to set aside and the save must refuse. The NUL is added as a char
    // because a C string would end at it. \xE9 stands in an ordinary literal since raw strings
    // take no escapes; followed by a quote it is an incomplete UTF-8 sequence.
    const Case cases[] = {
        {"truncated", R"({"theme": "nord", "api_k)", SettingsFault::Damaged, After::KeptAsBad},
        {"byte-order mark", "\xEF\xBB\xBF" + valid, SettingsFault::Damaged, After::KeptAsBad},
        {"trailing garbage", valid + " x", SettingsFault::Damaged, After::KeptAsBad},
        {"invalid UTF-8", R"({"theme": "nord", "api_key": "sk-)" "\xE9" R"("})", SettingsFault::Damaged, After::KeptAsBad},
        {"NUL", std::string(R"({"theme": "nord")") + '\0' + "}", SettingsFault::Damaged, After::KeptAsBad},
        {"wrong-case value", R"({"theme": "Nord", "api_key": "sk-keep"})", SettingsFault::Damaged, After::KeptAsBad},
        // Far larger than any settings: not even read, so never replaced.
        {"oversized", R"({"api_key": "sk-keep", "ignore_dirs": [")" + std::string(3 << 20, 'a') + "\"]}",
         SettingsFault::Unreadable, After::Untouched},
        {"a folder", "", SettingsFault::Unreadable, After::Untouched, true},
        {"valid", valid, SettingsFault::None, After::Replaced},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the .bad file of the row before, which would otherwise fail the rows that expect
        // none.
        fs::remove_all(home.settings_dir());
        if (c.folder) fs::create_directories(home.settings_file() / "inside");
        else write_file(home.settings_file(), c.bytes);

        SettingsLoad loaded = load_config_checked();
        EXPECT_EQ(loaded.fault, c.fault);
        EXPECT_EQ(loaded.path, home.settings_file());
        // Only an unreadable file comes with an error text; for a damaged or a valid one it must
        // be empty.
        EXPECT_EQ(loaded.error.empty(), c.fault != SettingsFault::Unreadable) << loaded.error;
        // The truncated row has a complete "nord" before the cut, yet the default theme is
        // expected: nothing is salvaged from a damaged file.
        EXPECT_EQ(loaded.config.theme, c.fault == SettingsFault::None ? Theme::Nord : Theme::KeepLight);

        // Saves what was loaded, as the program would. After a fault that is the default record,
        // the very one that could wipe out the user's text.
        auto saved = save_config(loaded.config);
        const fs::path bad = home.settings_dir() / "config.json.bad";
        switch (c.after) {
            case After::Replaced:
                EXPECT_TRUE(saved);
                EXPECT_TRUE(parse_config(read_file(home.settings_file())));
                EXPECT_FALSE(fs::exists(bad));
                break;
            case After::KeptAsBad:
                EXPECT_TRUE(saved);
                EXPECT_EQ(read_file(bad), c.bytes);
                EXPECT_EQ(file_mode(bad), 0600u);
                EXPECT_TRUE(parse_config(read_file(home.settings_file())));
                break;
            case After::Untouched:
                EXPECT_FALSE(saved);
                // The inner folder shows that the original folder is still there and was not
                // removed and made anew.
                if (c.folder) EXPECT_TRUE(fs::is_directory(home.settings_file() / "inside"));
                else EXPECT_EQ(read_file(home.settings_file()), c.bytes);
                EXPECT_FALSE(fs::exists(bad));
                EXPECT_FALSE(fs::exists(home.settings_dir() / "config.json.tmp"));
                break;
        }
    }
}

// A file without read permission holds the user's keys just the same. (Root
// reads it anyway, so this runs only for an ordinary user.)
TEST_F(ConfigFile, FileWithoutReadPermissionIsNeverReplaced) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads a mode-000 file";
    const std::string keys = R"({"api_key": "sk-keep"})";
    write_file(home.settings_file(), keys);
    fs::permissions(home.settings_file(), fs::perms::none);
    SettingsLoad loaded = load_config_checked();
    EXPECT_EQ(loaded.fault, SettingsFault::Unreadable);
    // The file's own mode would not stop the save, because a rename needs write permission on the
    // folder only. The refusal has to come from save_config.
    EXPECT_FALSE(save_config(loaded.config));
    // Permission is given back so that the test can read the file it compares.
    fs::permissions(home.settings_file(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(read_file(home.settings_file()), keys);
}

// Dotfile managers keep the settings elsewhere and link them in: the link
// stays a link and the file it leads to gets the new settings.
TEST_F(ConfigFile, LinkedSettingsFileIsWrittenThroughTheLink) {
    const fs::path real = home.path() / "dotfiles" / "brindlewick.json";
    write_file(real, R"({"theme": "nord"})");
    fs::create_directories(home.settings_dir());
    fs::create_symlink(real, home.settings_file());

    SettingsLoad loaded = load_config_checked();
    EXPECT_EQ(loaded.fault, SettingsFault::None);
    EXPECT_EQ(loaded.config.theme, Theme::Nord);
    loaded.config.theme = Theme::Paper;
    // Renaming the temporary file onto the settings path would replace the link with a plain file
    // and leave the linked one outdated, so the save has to write at the place the link leads to.
    ASSERT_TRUE(save_config(loaded.config));
    ASSERT_TRUE(fs::is_symlink(home.settings_file()));
    EXPECT_EQ(fs::read_symlink(home.settings_file()), real);
    EXPECT_EQ(load_config().theme, Theme::Paper);
    EXPECT_EQ(file_mode(real), 0600u);
}

// The settings this program writes must load at the next start: the largest
// record a user can plausibly make loads back whole, and one past what the
// loader reads is refused instead of replacing the file that loads.
TEST_F(ConfigFile, SavedSettingsAlwaysLoadBackAtTheNextStart) {
    // Two keys of 16384 bytes and 2000 folder names of 16 to 19 characters come to less than 100
    // KB, so the loader's size limit must lie above that.
    Config large = defaults_at("/ws");
    large.pinned_languages.clear();
    for (const auto& row : LANGUAGES) large.pinned_languages.emplace_back(row.code);
    large.api_key = std::string(16 << 10, 'k');
    large.openai_api_key = std::string(16 << 10, 'o');
    for (int i = 0; i < 2000; ++i) large.ignore_dirs.push_back("archive-folder-" + std::to_string(i));
    ASSERT_TRUE(save_config(large));
    SettingsLoad loaded = load_config_checked();
    EXPECT_EQ(loaded.fault, SettingsFault::None);
    EXPECT_EQ(loaded.config.api_key, large.api_key);
    EXPECT_EQ(loaded.config.ignore_dirs.size(), large.ignore_dirs.size());
    EXPECT_EQ(loaded.config.pinned_languages.size(), large.pinned_languages.size());

    const std::string before = read_file(home.settings_file());
    Config huge = large;
    // 2 << 20 is 2097152 bytes for the key alone. Written out, such a file would come back as
    // Unreadable, and later saves would then refuse to replace it.
    huge.api_key = std::string(2 << 20, 'k');  // a whole file pasted by mistake
    EXPECT_FALSE(save_config(huge));
    EXPECT_EQ(read_file(home.settings_file()), before);
    EXPECT_EQ(load_config_checked().fault, SettingsFault::None);
}

// A link whose file does not exist yet (a dotfile checkout linked before the
// first start) stays a link too: the first save creates the file it leads to.
TEST_F(ConfigFile, LinkToAFileNotYetMadeGetsTheFile) {
    const fs::path dotfiles = home.path() / "dotfiles";
    fs::create_directories(dotfiles);
    fs::create_directories(home.settings_dir());
    // A relative link is resolved from the folder that holds it, not from the current one: two
    // levels up from the settings folder is the home folder, then dotfiles.
    fs::create_symlink("../../dotfiles/brindlewick.json", home.settings_file());
    // Checks that depth. If the settings folder were nested differently, the link would lead
    // elsewhere and the test would fail for a reason unrelated to saving.
    ASSERT_EQ(fs::weakly_canonical(home.settings_dir() / "../../dotfiles"), fs::weakly_canonical(dotfiles));

    Config c = defaults_at("/ws");
    c.theme = Theme::Nord;
    // fs::exists follows links and answers false here, just as for no file at all. The save still
    // has to notice the link, or it would put a plain file in its place.
    ASSERT_TRUE(save_config(c));
    ASSERT_TRUE(fs::is_symlink(home.settings_file()));
    EXPECT_TRUE(fs::is_regular_file(dotfiles / "brindlewick.json"));
    EXPECT_EQ(load_config().theme, Theme::Nord);
}

// The byte FF occurs nowhere in UTF-8, and C3 opens a two-byte character that the end of the path
// cuts off. Written as they are, both would give a file the loader rejects as damaged, so the save
// fails and the old file stays.
TEST_F(ConfigFile, PathsThatAreNotUtf8AreRefused) {
    write_file(home.settings_file(), "{\"theme\": \"nord\"}");
    Config c = defaults_at("/ws\xFF");
    auto r = save_config(c);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "path contains invalid UTF-8 characters");
    // Makes the workspace valid again, so that the export folder alone causes the second refusal.
    c = defaults_at("/ws");
    c.export_dir = fs::path("/out\xC3");
    EXPECT_FALSE(save_config(c));
    EXPECT_EQ(read_file(home.settings_file()), "{\"theme\": \"nord\"}");
}

// JSON has no notation for infinity or NaN, so writing them as they are would give a file that
// does not load. Infinity becomes the upper bound 26. NaN is neither below 0.2 nor above 0.8, so
// comparing with the bounds cannot catch it, and the ratio takes its default 0.5.
TEST_F(ConfigFile, NonFiniteSizesAreWrittenLoadable) {
    Config c = defaults_at("/ws");
    c.font_size = std::numeric_limits<float>::infinity();
    c.split_ratio = std::numeric_limits<float>::quiet_NaN();
    ASSERT_TRUE(save_config(c));
    std::string text = read_file(home.settings_file());
    EXPECT_NE(text.find("\"font_size\": 26.0,"), std::string::npos);
    EXPECT_NE(text.find("\"split_ratio\": 0.5,"), std::string::npos);
    EXPECT_TRUE(parse_config(text));
}

}  // namespace
}  // namespace bw
