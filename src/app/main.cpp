// BrindleWick's entry: the command line's one-shot commands, or the window.
#include <csignal>
#include <cstdio>
#include <string_view>
#include <vector>

#include "app/app_window.h"
#include "app/command_line.h"
#include "config/config.h"
#include "i18n/languages.h"
#include "i18n/ui_language.h"

namespace {

// Everything the command line prints comes in the settings' language (or the
// detected one); the fonts are not installed for it.
void set_interface_language() {
    const bw::Config config = bw::load_config();
    bw::UI_LANGUAGE.store(config.language.mode == bw::LanguageMode::Fixed ? config.language.row
                                                                          : bw::detect_ui_language());
}

// False when the text could not be written whole (a closed pipe).
bool write_all(std::FILE* stream, std::string_view text) {
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), stream) != text.size()) return false;
    return std::fflush(stream) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    set_interface_language();

    std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    auto parsed = bw::parse_command_line(arguments);
    if (!parsed) {
        write_all(stderr, bw::invalid_argument_message());
        return bw::INVALID_ARGUMENT_STATUS;
    }
    for (const std::string& option : parsed->unknown) write_all(stderr, bw::unknown_option_message(option));

    if (parsed->command) {
        bw::CommandOutput output = bw::run_one_shot(*parsed->command);
        const bool out_ok = write_all(stdout, output.out);
        write_all(stderr, output.err);
        if (output.status != 0) return output.status;
        return out_ok ? 0 : 1;
    }

    if (auto result = bw::run_app_window(std::move(parsed->args)); !result) {
        write_all(stderr, "Error: " + result.error() + "\n");
        return 1;
    }
    return 0;
}
