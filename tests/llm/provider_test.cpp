// Provider readiness: API keys from the settings or the environment, the
// base-address safety test, finding the command-line programs, and the
// request or reason build_ai_request gives.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "llm/provider.h"
#include "llm_test_support.h"
#include "support/temp_dir.h"

namespace bw {
namespace {

namespace fs = std::filesystem;
using test::fake_system;

// Makes a file that the program search can accept or reject by its mode. Setting the mode with
// chmod afterwards gives exactly the bits asked for, whatever the process umask is; 0644 gives a
// file that exists but can't be executed.
void make_program(const fs::path& p, unsigned mode = 0755) {
    test::write_file(p, "#!/bin/sh\nexit 0\n");
    ::chmod(p.c_str(), mode);
}

TEST(IsSafeBaseUrl, AcceptsHttpsAndLoopbackHttpOnly) {
    struct Case {
        const char* url;
        bool safe;
    };
    const Case cases[] = {
        {"https://api.example.com/v1", true},
        {"HTTPS://X", true},
        {"  https://gateway.local/v1  ", true},
        {"https://", false},
        {"https:///v1", false},
        {"http://localhost:8080/v1", true},
        {"http://LOCALHOST", true},
        {"http://127.5.0.1", true},
        {"http://127.0.0.1:11434/v1", true},
        {"http://[::1]:11434", true},
        {"http://[::1", true},  // no closing bracket: the rest is the host
        {"http://10.0.0.2", false},
        {"http://evil.example@localhost/", true},  // the host follows the last "@"
        {"http://user@127.0.0.1:80@10.0.0.2", false},
        {"http://localhost.evil.example", false},
        {"http://localhost./", false},
        {"http://127.1", false},  // not a dotted quad
        {"http://[::2]", false},
        {"http://", false},
        {"ftp://localhost", false},
        {"api.example.com", false},
        {"", false},
        {"https://api.example.com/v 1", false},
        {"https://api.example.com/\tv1", false},
        {"https://api.example.com/\xC2\x85x", false},  // U+0085, a control character
        {"https://api.example.com/\xE3\x80\x80x", false},  // ideographic space inside
    };
    for (const auto& c : cases) EXPECT_EQ(is_safe_base_url(c.url), c.safe) << c.url;
}

TEST(ResolveApiKey, SettingsWinAndBothAreTrimmed) {
    // The stored value carries spaces and a line feed, as a pasted key might, and must come back
    // as "env-key". A setting of three spaces counts as empty, so it doesn't hide the environment.
    auto with_env = fake_system({{"ANTHROPIC_API_KEY", "  env-key \n"}});
    EXPECT_EQ(resolve_api_key("   ", "ANTHROPIC_API_KEY", with_env), "env-key");
    EXPECT_EQ(resolve_api_key(" set-key ", "ANTHROPIC_API_KEY", with_env), "set-key");
    // A value that is blank after trimming gives no key at all, not an empty string, so callers
    // can test for presence alone.
    EXPECT_EQ(resolve_api_key("", "ANTHROPIC_API_KEY", fake_system({{"ANTHROPIC_API_KEY", " \t "}})), std::nullopt);
    EXPECT_EQ(resolve_api_key("", "ANTHROPIC_API_KEY", fake_system({})), std::nullopt);
    // The byte FF can't occur in UTF-8. The whole value is refused rather than repaired or cut
    // down to "k".
    EXPECT_EQ(resolve_api_key("", "OPENAI_API_KEY", fake_system({{"OPENAI_API_KEY", "k\xFF"}})), std::nullopt);
}

TEST(CliSearchDirs, PathEntriesThenHomeFoldersThenFixedOnesWithoutDuplicates) {
    test::TempDir home;
    // Only the version folder is made, not its "bin", and the other home folders don't exist
    // either. All are still expected below, because the list is built without checking that its
    // entries exist.
    fs::create_directories(home / ".nvm/versions/node/v22");
    // PATH splits into "/a", "", "/b", "/a/" and "/usr//bin". "/a/" repeats "/a" and the fixed
    // "/usr/bin/" repeats "/usr//bin", so both are dropped: duplicates are judged on a tidied
    // form, while the first spelling stays in the list. The empty entry is kept because it stands
    // for the working folder.
    auto sys = fake_system({{"PATH", "/a::/b:/a/:/usr//bin"}}, home.path(), {"/usr/bin/", "/snap/bin"});
    std::vector<fs::path> expected = {"/a", "", "/b", "/usr//bin"};
    for (const char* sub : {".local/bin", ".claude/local", ".npm-global/bin", ".bun/bin", ".volta/bin", ".cargo/bin",
                            "bin"})
        expected.push_back(home / sub);
    // Version folders of nvm come after the plain home folders and before the fixed ones. The
    // vectors are compared in order, since the order decides which of two installed programs is
    // found.
    expected.push_back(home / ".nvm/versions/node/v22" / "bin");
    expected.push_back("/snap/bin");
    EXPECT_EQ(cli_search_dirs(sys), expected);

    // No PATH and no home: only the fixed folders.
    EXPECT_EQ(cli_search_dirs(fake_system({}, std::nullopt, {"/x"})), std::vector<fs::path>{"/x"});
}

TEST(FindCli, PathsAreUsedOnlyAsPathsAndNamesAreSearched) {
    test::TempDir root;
    fs::path bin1 = root / "bin1", bin2 = root / "bin2", home = root / "home";
    make_program(bin2 / "claude");
    make_program(bin2 / "claude-beta");
    make_program(bin1 / "codex", 0644);  // no execute bit: not accepted, the search goes on
    make_program(bin2 / "codex");
    // A folder with the name of a program, in a searched place: being a folder must rule it out,
    // even though folders normally carry execute bits.
    fs::create_directories(bin1 / "dirprog");
    make_program(home / "tools/claude");
    fs::create_symlink(bin2 / "claude", root / "link-to-claude");
    // bin1 comes before bin2, so finding "codex" in bin2 proves that the search passed over the
    // file in bin1 that can't be executed.
    auto sys = fake_system({{"PATH", bin1.string() + ":" + bin2.string()}}, home);

    struct Case {
        std::string configured, default_name;
        std::optional<fs::path> found;
    };
    // A blank setting searches for the default name, a bare name is searched for instead of it,
    // and a setting with a slash is taken as a path. A path that fails gives nothing, even where a
    // search would succeed: "~/claude" is not found although bin2 holds a "claude". "~" stands for
    // the home folder of the given view, and a symbolic link is returned as written, not resolved.
    const Case cases[] = {
        {"", "claude", bin2 / "claude"},
        {"  ", "claude", bin2 / "claude"},
        {"claude-beta", "claude", bin2 / "claude-beta"},
        {"", "codex", bin2 / "codex"},
        {(root / "missing/claude").string(), "claude", std::nullopt},  // no fallback to the search
        {"~/tools/claude", "claude", home / "tools/claude"},
        {"~/claude", "claude", std::nullopt},
        {(root / "link-to-claude").string(), "claude", root / "link-to-claude"},
        {(bin1 / "codex").string(), "codex", std::nullopt},
        {"dirprog", "claude", std::nullopt},
        {"nowhere", "claude", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(find_cli(c.configured, c.default_name, sys), c.found) << c.configured;
}

TEST(FindCli, AnEmptyPathEntryMeansTheWorkingFolder) {
    test::TempDir dir;
    make_program(dir / "claude");
    // The working folder belongs to the whole process. It is put back before the check, and before
    // the temporary folder goes away, so later tests don't run from a deleted folder.
    fs::path before = fs::current_path();
    fs::current_path(dir.path());
    // The colon at the end of PATH leaves an empty last entry. Joined with the name it gives the
    // relative path "claude", which leads to the program only while the working folder stays the
    // same.
    auto found = find_cli("", "claude", fake_system({{"PATH", "/nonexistent:"}}));
    fs::current_path(before);
    EXPECT_EQ(found, fs::path("claude"));
}

// One row of the readiness table. with_program puts the folder holding both programs on PATH;
// without it the view has no place to search.
struct ProviderCase {
    Provider provider;
    std::map<std::string, std::string> env;
    bool with_program;
    ProviderStatus status;
};

TEST(ProviderStatus, ReadinessLinePerProviderWithAndWithoutKeysOrPrograms) {
    test::InterfaceLanguage english(ENGLISH_ROW);
    test::TempDir bin;
    make_program(bin / "claude");
    make_program(bin / "codex");
    const std::string found_claude = "Found: " + (bin / "claude").string();
    const std::string found_codex = "Found: " + (bin / "codex").string();
    // The second row sets the other provider's variable and must still report no key. Both
    // programs share one folder, so the two "Found" rows also prove that each subscription looks
    // for its own command.
    const ProviderCase cases[] = {
        {Provider::AnthropicApi, {{"ANTHROPIC_API_KEY", "k"}}, false, {true, "API key is set"}},
        {Provider::AnthropicApi, {{"OPENAI_API_KEY", "k"}}, false, {false, "No API key"}},
        {Provider::OpenAiApi, {{"OPENAI_API_KEY", "k"}}, false, {true, "API key is set"}},
        {Provider::OpenAiApi, {}, false, {false, "No API key"}},
        {Provider::ClaudeSubscription, {}, true, {true, found_claude}},
        {Provider::ClaudeSubscription, {}, false, {false, "`claude` command not found"}},
        {Provider::ChatGptSubscription, {}, true, {true, found_codex}},
        {Provider::ChatGptSubscription, {}, false, {false, "`codex` command not found"}},
    };
    for (const auto& c : cases) {
        // A fresh Config per row keeps the key and command settings at their defaults, so the
        // outcome depends on the environment given.
        Config config;
        config.provider = c.provider;
        auto env = c.env;
        if (c.with_program) env["PATH"] = bin.path().string();
        EXPECT_EQ(provider_status(config, fake_system(env)), c.status) << stored_name(c.provider);
    }
}

TEST(ProviderStatus, JapaneseTexts) {
    // Both languages are covered because the status text is shown to the user. The guard goes back
    // to English at the end, so the tests that follow aren't affected.
    test::InterfaceLanguage japanese(JAPANESE_ROW);
    Config config;
    EXPECT_EQ(provider_status(config, fake_system({})), (ProviderStatus{false, "API キーが未設定です"}));
    config.provider = Provider::ChatGptSubscription;
    EXPECT_EQ(provider_status(config, fake_system({})), (ProviderStatus{false, "codex コマンドが見つかりません"}));
}

TEST(BuildAiRequest, OpenAiChecksTheKeyFirstWhileTheStatusChecksTheAddressFirst) {
    test::InterfaceLanguage english(ENGLISH_ROW);
    Config config;
    config.provider = Provider::OpenAiApi;
    // Plain http to a host that isn't loopback. With no key either, both checks would fail, so the
    // text returned shows which one runs first: the request names the key, the status names the
    // address. Once a key is set, the request reaches the address check too.
    config.openai_base_url = "http://10.0.0.2";
    auto no_key = fake_system({});
    EXPECT_EQ(build_ai_request(config, "s", "u", no_key).error(),
              "No OpenAI API key. Enter one in ⚙ Settings or set OPENAI_API_KEY.");
    const std::string unsafe =
        "The API base URL must start with https:// (http:// only for localhost) so your API key is never sent "
        "unencrypted.";
    EXPECT_EQ(provider_status(config, no_key), (ProviderStatus{false, unsafe}));
    config.openai_api_key = "k";
    EXPECT_EQ(build_ai_request(config, "s", "u", no_key).error(), unsafe);
}

TEST(BuildAiRequest, FillsEachProvidersFieldsAndDefaults) {
    test::TempDir bin;
    make_program(bin / "claude");
    make_program(bin / "codex");
    auto sys = fake_system({{"PATH", bin.path().string()}, {"ANTHROPIC_API_KEY", "env-a"}});
    // The same Config goes through all four providers, and values set for an earlier one stay in
    // place. A later block therefore also shows that its request takes the model from its own
    // field.
    Config config;
    config.effort = "high";
    config.max_tokens = 999;
    config.show_thinking = true;

    // A blank model falls back to the built-in default for the API. The key comes from the
    // environment here, as none is set in the settings.
    config.model = "   ";
    auto a = build_ai_request(config, "SYS", "USER", sys);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->model, "claude-opus-5");
    EXPECT_EQ(a->api_key, "env-a");
    EXPECT_EQ(a->system_prompt, "SYS");
    EXPECT_EQ(a->user_prompt, "USER");
    EXPECT_EQ(a->effort, "high");
    EXPECT_EQ(a->max_tokens, 999u);
    EXPECT_TRUE(a->show_thinking);
    EXPECT_TRUE(a->base_url.empty() && a->cli_path.empty());

    config.provider = Provider::ClaudeSubscription;
    // For the command-line program a blank model stays empty, with no default put in its place.
    // The request carries no API key, although ANTHROPIC_API_KEY is present in this view.
    config.claude_cli_model = "  ";
    auto c = build_ai_request(config, "s", "u", sys);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->cli_path, (bin / "claude").string());
    EXPECT_EQ(c->model, "");
    EXPECT_TRUE(c->api_key.empty());

    config.provider = Provider::OpenAiApi;
    config.openai_api_key = " sk ";
    // A blank address is replaced by the default, which must itself pass the address check or a
    // user who left the field empty could not send a request.
    config.openai_base_url = " ";
    config.openai_model = "";
    auto o = build_ai_request(config, "s", "u", sys);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->base_url, DEFAULT_OPENAI_BASE_URL);
    EXPECT_TRUE(is_safe_base_url(o->base_url));
    EXPECT_EQ(o->model, "gpt-6-astra");
    EXPECT_EQ(o->api_key, "sk");

    config.provider = Provider::ChatGptSubscription;
    config.codex_model = " o-mini ";
    auto x = build_ai_request(config, "s", "u", sys);
    ASSERT_TRUE(x);
    EXPECT_EQ(x->cli_path, (bin / "codex").string());
    EXPECT_EQ(x->model, "o-mini");
    EXPECT_EQ(x->provider, Provider::ChatGptSubscription);
}

TEST(BuildAiRequest, MissingProgramsAndKeysGiveTheirTexts) {
    test::InterfaceLanguage english(ENGLISH_ROW);
    // An empty view has no PATH, home or fixed folders, so programs and keys on the machine
    // running the test can't change the result.
    auto sys = fake_system({});
    Config config;
    EXPECT_EQ(build_ai_request(config, "", "", sys).error(),
              "No Claude API key. Enter one in ⚙ Settings or set ANTHROPIC_API_KEY.");
    config.provider = Provider::ClaudeSubscription;
    EXPECT_EQ(build_ai_request(config, "", "", sys).error(),
              "Claude Code (the `claude` command) wasn't found. Install it and sign in, or set its path in ⚙ Settings.");
    config.provider = Provider::ChatGptSubscription;
    EXPECT_EQ(build_ai_request(config, "", "", sys).error(),
              "Codex CLI (the `codex` command) wasn't found. Install it and run `codex login`, or set its path in ⚙ "
              "Settings.");
}

// Sets up a slot as if a job were running: a live channel, a cancel flag not raised and part of an
// answer. Reporting a new request as not ready may change the status and the error text, but must
// not drop the receiver, cancel the job or clear what has arrived.
TEST(ReportNotReady, MarksTheSlotFailedAndKeepsARunningJobsChannel) {
    AssistantState state;
    auto [tx, rx] = make_channel<AiEvent>();
    state.events.emplace(std::move(rx));
    state.cancel = std::make_shared<CancelFlag>(false);
    state.result = "partial";
    report_not_ready(state, "why");
    EXPECT_EQ(state.status, AssistantStatus::Failed);
    EXPECT_EQ(state.error, "why");
    EXPECT_TRUE(state.events.has_value());
    EXPECT_FALSE(state.cancel->load());
    EXPECT_EQ(state.result, "partial");
}

}  // namespace
}  // namespace bw
