#pragma once
// Turning the settings into one self-contained AiRequest, or into the reason
// why the chosen provider is not ready; the readiness line of the panel and
// the settings window; finding the two AI command-line programs.
//
//   auto request = bw::build_ai_request(app.config, system, user);
//   if (!request) {                       // App wrapper, one line each:
//       bw::report_not_ready(app.assistant, request.error());
//       app.config.llm_panel_open = true; app.dialog = Dialog::Settings;
//   }
//   bw::ProviderStatus s = bw::provider_status(app.config);   // "✔ …" / "⚠ …"
//
// Nothing is remembered between calls: keys, models and program locations are
// looked up afresh each time, so a key exported meanwhile takes effect at once.
// Every function takes a SystemView (environment, home folder, fixed program
// folders) so tests can run without touching the real machine.
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/config.h"
#include "i18n/ui_language.h"
#include "llm/ai_types.h"

namespace bw {

// What the provider code reads of the machine.
struct SystemView {
    EnvReader env = read_process_env;
    std::optional<std::filesystem::path> home;
    // Searched after PATH and the home folders.
    std::vector<std::filesystem::path> fixed_dirs = {"/opt/homebrew/bin", "/usr/local/bin", "/usr/bin", "/snap/bin"};

    // The process environment and the real home folder.
    static SystemView current();
};

// The settings key trimmed when not blank, else the environment variable
// trimmed when set, valid UTF-8 and not blank; otherwise none.
std::optional<std::string> resolve_api_key(std::string_view settings_key, const char* env_name,
                                           const SystemView& sys = SystemView::current());

// True when an API key may be sent to this base address: https with a host,
// or plain http to localhost, 127.x.x.x or ::1.
bool is_safe_base_url(std::string_view url);

// Folders searched for "claude" and "codex": PATH entries (an empty entry
// stays and means the working folder), the home tool folders, the fixed
// folders; later duplicates dropped.
std::vector<std::filesystem::path> cli_search_dirs(const SystemView& sys = SystemView::current());

// The configured program ("~/…" expanded; a path is used only as a path), or
// `default_name` searched in cli_search_dirs. Only existing regular files with
// an execute bit count.
std::optional<std::filesystem::path> find_cli(std::string_view configured, std::string_view default_name,
                                              const SystemView& sys = SystemView::current());

// The readiness line: drawn after "✔" when ready, after "⚠" when not.
struct ProviderStatus {
    bool ready = false;
    std::string text;
    bool operator==(const ProviderStatus&) const = default;
};
ProviderStatus provider_status(const Config& config, const SystemView& sys = SystemView::current());

// The request for the configured provider, or the localised reason why it is
// not ready. Starts nothing and changes nothing.
std::expected<AiRequest, std::string> build_ai_request(const Config& config, std::string system_prompt,
                                                       std::string user_prompt,
                                                       const SystemView& sys = SystemView::current());

// The assistant-slot half of a failed preparation: the reason becomes the
// error and the status Failed. A run still going keeps its channel and flag.
// (The App also opens the panel and the settings dialog.)
void report_not_ready(AssistantState& state, std::string reason);

}  // namespace bw
