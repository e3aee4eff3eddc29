#pragma once
// A fresh temporary folder used as HOME for one test, removed afterwards.
#include <cstdlib>
#include <optional>
#include <string>

#include "support/temp_dir.h"

namespace bw::test {

class TempHome {
public:
    TempHome() : dir_("bw-config") {
        if (const char* h = std::getenv("HOME")) old_home_ = h;
        if (const char* x = std::getenv("XDG_CONFIG_HOME")) old_xdg_ = x;
        setenv("HOME", dir_.path().c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
    }
    ~TempHome() {
        if (old_home_) setenv("HOME", old_home_->c_str(), 1);
        else unsetenv("HOME");
        if (old_xdg_) setenv("XDG_CONFIG_HOME", old_xdg_->c_str(), 1);
    }
    const std::filesystem::path& path() const { return dir_.path(); }
    std::filesystem::path settings_dir() const { return path() / ".config" / "brindlewick"; }
    std::filesystem::path settings_file() const { return settings_dir() / "config.json"; }

private:
    TempDir dir_;
    std::optional<std::string> old_home_, old_xdg_;
};

}  // namespace bw::test
