/*
 * Decides whether the configured AI provider can be used on this machine and fills in the request
 * for it. provider_status and build_ai_request go through the same lookups: the first turns the
 * outcome into a readiness line, the second into an AiRequest or a localised error text. API
 * providers need a key from resolve_api_key, and the OpenAI one also an address that passes
 * is_safe_base_url. Subscription providers need a program from find_cli, which searches the
 * folders of cli_search_dirs. Environment, home and fixed folders are read through SystemView, so
 * a caller can supply its own. Lookups are repeated on each call, not cached.
 */
#include "llm/provider.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstring>
#include <system_error>

#include "i18n/unicode.h"
#include "platform/paths.h"
#include "platform/programs.h"
#include "shape/display_text.h"

namespace bw {

namespace fs = std::filesystem;

// Only home is filled in here; the other members keep the defaults SystemView declares.
SystemView SystemView::current() {
    SystemView sys;
    sys.home = home_dir();
    return sys;
}

// A setting that isn't blank wins over the environment variable. With the setting "  " and the
// variable " abc ", the result is "abc"; a variable that is unset, blank or not valid UTF-8 gives
// no key.
std::optional<std::string> resolve_api_key(std::string_view settings_key, const char* env_name,
                                           const SystemView& sys) {
    std::string_view from_settings = text::trim(settings_key);
    if (!from_settings.empty()) return std::string(from_settings);
    // A view without an environment lookup counts as one where the variable is unset.
    std::optional<std::string> value = sys.env ? sys.env(env_name) : std::nullopt;
    if (!value || !text::is_valid_utf8(*value)) return std::nullopt;
    std::string_view trimmed = text::trim(*value);
    if (trimmed.empty()) return std::nullopt;
    return std::string(trimmed);
}

namespace {

// Takes code points, not bytes: 0x80 to 0x9F are controls as code points, but as bytes they also
// occur inside ordinary UTF-8 sequences.
bool is_control_char(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

// Only the letters of s are folded, so the prefix must be given in lower case.
bool starts_with_ascii_nocase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char a = s[i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (a != prefix[i]) return false;
    }
    return true;
}

// Expects the bare host, without port or brackets. The length test makes "localhost" match as a
// whole, so "localhost.example.com" fails. For IPv4 the whole 127.x.x.x range counts, for IPv6
// just ::1.
bool is_loopback_host(std::string_view host) {
    if (host.size() == 9 && starts_with_ascii_nocase(host, "localhost")) return true;
    // inet_pton needs a terminated string, which a string_view doesn't promise.
    std::string h(host);
    in_addr v4{};
    if (inet_pton(AF_INET, h.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, h.c_str(), &v6) == 1) return std::memcmp(&v6, &in6addr_loopback, sizeof v6) == 0;
    return false;
}

}  // namespace

bool is_safe_base_url(std::string_view url) {
    std::string_view s = text::trim(url);
    if (s.empty()) return false;
    // Trimming removed blanks at the ends only, so whitespace or a control character found here is
    // inside the address and rejects it.
    for (char32_t c : text::to_u32(s))
        if (is_control_char(c) || text::is_whitespace(c)) return false;
    bool secure = false;
    std::string_view rest;
    if (starts_with_ascii_nocase(s, "https://")) {
        secure = true;
        rest = s.substr(8);
    } else if (starts_with_ascii_nocase(s, "http://")) {
        rest = s.substr(7);
    } else {
        return false;
    }
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    std::string_view host;
    if (!authority.empty() && authority.front() == '[') {
        // An IPv6 address contains colons itself, so it is cut at the bracket, not at the port
        // colon: "[::1]:8080" gives "::1".
        std::string_view inner = authority.substr(1);
        host = inner.substr(0, inner.find(']'));
    } else {
        host = authority.substr(0, authority.find(':'));
    }
    if (host.empty()) return false;
    if (secure) return true;
    return is_loopback_host(host);
}

namespace {

// Path identity by components, so "/usr/bin", "/usr/bin/" and "//usr//bin"
// count as one folder; an empty PATH entry is the (relative) empty path.
std::string component_key(const fs::path& p) {
    const std::string& s = p.native();
    // The leading slash is kept in the key, so "/bin" and the relative "bin" stay different
    // folders.
    std::string key = (!s.empty() && s.front() == '/') ? "/" : "";
    std::size_t i = 0;
    while (i < s.size()) {
        std::size_t j = s.find('/', i);
        if (j == std::string::npos) j = s.size();
        // Doubled and trailing slashes give empty pieces, which are skipped. The zero byte after
        // each name can't occur in a path, so "a/b" and "ab" get different keys. The comparison is
        // by text: links and ".." are not resolved.
        if (j > i) {
            key.append(s, i, j - i);
            key.push_back('\0');
        }
        i = j + 1;
    }
    return key;
}

}  // namespace

// Lists the folders in order: PATH, the usual places under home, the nvm node versions, then the
// fixed folders. They aren't tested for existence here.
std::vector<fs::path> cli_search_dirs(const SystemView& sys) {
    std::vector<fs::path> dirs;
    if (std::optional<std::string> path_var = sys.env ? sys.env("PATH") : std::nullopt) {
        std::string_view rest = *path_var;
        for (;;) {
            std::size_t colon = rest.find(':');
            // With no colon left, substr takes the whole rest, so the last entry is added before
            // the loop ends. "a::b" gives "a", "" and "b".
            dirs.emplace_back(std::string(rest.substr(0, colon)));
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
    }
    if (sys.home) {
        for (const char* sub : {".local/bin", ".claude/local", ".npm-global/bin", ".bun/bin", ".volta/bin",
                                ".cargo/bin", "bin"})
            dirs.push_back(*sys.home / sub);
        std::error_code ec;
        // The error_code forms keep a missing or unreadable nvm folder from throwing; the loop
        // then just adds nothing. Node versions come in the order the directory lists them, which
        // is unspecified.
        fs::directory_iterator it(*sys.home / ".nvm/versions/node", ec);
        for (; !ec && it != fs::directory_iterator(); it.increment(ec)) dirs.push_back(it->path() / "bin");
    }
    for (const auto& d : sys.fixed_dirs) dirs.push_back(d);

    std::vector<fs::path> unique;
    std::vector<std::string> seen;
    // The first occurrence of a folder stays and later ones are dropped, so a folder in PATH keeps
    // its early place even if it is also listed below home.
    for (auto& d : dirs) {
        std::string key = component_key(d);
        if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
        seen.push_back(std::move(key));
        unique.push_back(std::move(d));
    }
    return unique;
}

// With home /home/u, "~/bin/claude" is tested as /home/u/bin/claude, a bare "claude-beta" is
// searched for by that name, and a blank setting searches for default_name.
std::optional<fs::path> find_cli(std::string_view configured, std::string_view default_name, const SystemView& sys) {
    std::string_view value = text::trim(configured);
    std::string name(default_name);
    if (!value.empty()) {
        fs::path candidate = (value.starts_with("~/") && sys.home) ? *sys.home / std::string(value.substr(2))
                                                                   : fs::path(std::string(value));
        // A slash marks a path, which is tested directly. If it isn't executable the result is
        // none, with no fallback to the search, so another copy isn't run in place of the
        // configured one.
        if (candidate.native().find('/') != std::string::npos) {
            if (is_executable_file(candidate)) return candidate;
            return std::nullopt;
        }
        name = std::string(value);
    }
    // An empty PATH entry joins as the bare name: the working folder.
    return find_program(name, cli_search_dirs(sys));
}

namespace {

std::string shown(std::string_view s) { return std::string(s); }

std::string unsafe_base_url_text() {
    return shown(tr("API キーを暗号化せずに送らないよう、API の URL は https:// で始めてください（http:// はこのパソコンの localhost だけ使えます）。",
                    "The API base URL must start with https:// (http:// only for localhost) so your API key is never sent unencrypted."));
}

// The setting trimmed, or `fallback` when it is blank.
std::string trimmed_or(std::string_view setting, std::string_view fallback) {
    std::string_view trimmed = text::trim(setting);
    return std::string(trimmed.empty() ? fallback : trimmed);
}

// Both the status and the request take the address from here, so they test the same trimmed or
// default value.
std::string openai_base_url(const Config& config) { return trimmed_or(config.openai_base_url, DEFAULT_OPENAI_BASE_URL); }

// Where each provider's key or program comes from; the readiness line and the
// request look in the same places.
std::optional<std::string> anthropic_key(const Config& config, const SystemView& sys) {
    return resolve_api_key(config.api_key, "ANTHROPIC_API_KEY", sys);
}
std::optional<std::string> openai_key(const Config& config, const SystemView& sys) {
    return resolve_api_key(config.openai_api_key, "OPENAI_API_KEY", sys);
}
std::optional<fs::path> claude_program(const Config& config, const SystemView& sys) {
    return find_cli(config.claude_cli, "claude", sys);
}
std::optional<fs::path> codex_program(const Config& config, const SystemView& sys) {
    return find_cli(config.codex_cli, "codex", sys);
}

// Tells only that a key is present; it is not tried against the provider.
ProviderStatus key_status(const std::optional<std::string>& key) {
    if (key) return {true, shown(tr("API キー設定済み", "API key is set"))};
    return {false, shown(tr("API キーが未設定です", "No API key"))};
}

// The path is decoded for display because a file name may hold bytes that aren't UTF-8. `claude`
// just selects the text for a missing program.
ProviderStatus program_status(const std::optional<fs::path>& program, bool claude) {
    if (program)
        return {true, shown(tr("見つかりました:", "Found:")) + " " + text::decode_utf8_lossy(program->native())};
    if (claude) return {false, shown(tr("claude コマンドが見つかりません", "`claude` command not found"))};
    return {false, shown(tr("codex コマンドが見つかりません", "`codex` command not found"))};
}

}  // namespace

ProviderStatus provider_status(const Config& config, const SystemView& sys) {
    switch (config.provider) {
    case Provider::AnthropicApi:
        return key_status(anthropic_key(config, sys));
    case Provider::ClaudeSubscription:
        return program_status(claude_program(config, sys), true);
    case Provider::OpenAiApi:
        // The address is tested before the key here; build_ai_request tests
        // the key first. Each keeps its own order.
        if (!is_safe_base_url(openai_base_url(config))) return {false, unsafe_base_url_text()};
        return key_status(openai_key(config, sys));
    case Provider::ChatGptSubscription:
        return program_status(codex_program(config, sys), false);
    }
    // Reached when config.provider holds a value that matches no case above.
    return {};
}

// The switch fills what differs by provider and returns the error text at the first thing missing;
// the common fields follow after it. The prompts are taken by value and moved in at the end.
std::expected<AiRequest, std::string> build_ai_request(const Config& config, std::string system_prompt,
                                                       std::string user_prompt, const SystemView& sys) {
    AiRequest r;
    r.provider = config.provider;
    switch (config.provider) {
    case Provider::AnthropicApi: {
        auto key = anthropic_key(config, sys);
        if (!key)
            return std::unexpected(shown(tr(
                "Claude の API キーが設定されていません。⚙ 設定で入力するか、環境変数 ANTHROPIC_API_KEY を設定してください。",
                "No Claude API key. Enter one in ⚙ Settings or set ANTHROPIC_API_KEY.")));
        r.api_key = std::move(*key);
        r.model = trimmed_or(config.model, DEFAULT_MODEL);
        break;
    }
    case Provider::ClaudeSubscription: {
        auto program = claude_program(config, sys);
        if (!program)
            return std::unexpected(shown(tr(
                "Claude Code（claude コマンド）が見つかりません。インストールしてログインするか、⚙ 設定で実行ファイルの場所を指定してください。",
                "Claude Code (the `claude` command) wasn't found. Install it and sign in, or set its path in ⚙ Settings.")));
        // The path is kept in its native bytes, not the decoded display form, so it still names
        // the same file.
        r.cli_path = program->native();
        // A blank model stays empty here, while the API providers fall back to a default model.
        r.model = std::string(text::trim(config.claude_cli_model));
        break;
    }
    case Provider::OpenAiApi: {
        auto key = openai_key(config, sys);
        if (!key)
            return std::unexpected(shown(tr(
                "OpenAI の API キーが設定されていません。⚙ 設定で入力するか、環境変数 OPENAI_API_KEY を設定してください。",
                "No OpenAI API key. Enter one in ⚙ Settings or set OPENAI_API_KEY.")));
        r.api_key = std::move(*key);
        r.model = trimmed_or(config.openai_model, DEFAULT_OPENAI_MODEL);
        // The request carries the trimmed address that is then tested, not the raw setting.
        r.base_url = openai_base_url(config);
        if (!is_safe_base_url(r.base_url)) return std::unexpected(unsafe_base_url_text());
        break;
    }
    case Provider::ChatGptSubscription: {
        auto program = codex_program(config, sys);
        if (!program)
            return std::unexpected(shown(tr(
                "Codex CLI（codex コマンド）が見つかりません。インストールして `codex login` でサインインするか、⚙ 設定で実行ファイルの場所を指定してください。",
                "Codex CLI (the `codex` command) wasn't found. Install it and run `codex login`, or set its path in ⚙ Settings.")));
        r.cli_path = program->native();
        r.model = std::string(text::trim(config.codex_model));
        break;
    }
    }
    r.effort = config.effort;
    r.max_tokens = config.max_tokens;
    r.show_thinking = config.show_thinking;
    r.system_prompt = std::move(system_prompt);
    r.user_prompt = std::move(user_prompt);
    return r;
}

// Marks the run as failed with the reason as its error text and leaves the rest of the state as it
// was.
void report_not_ready(AssistantState& state, std::string reason) {
    state.error = std::move(reason);
    state.status = AssistantStatus::Failed;
}

}  // namespace bw
