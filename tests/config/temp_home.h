#pragma once
// A fresh temporary folder used as HOME for one test, removed afterwards.
#include <optional>

#include "support/env_var.h"
#include "support/temp_dir.h"

namespace bw::test {

class TempHome {
public:
    const std::filesystem::path& path() const { return dir_.path(); }
    std::filesystem::path settings_dir() const { return path() / ".config" / "brindlewick"; }
    std::filesystem::path settings_file() const { return settings_dir() / "config.json"; }

private:
    TempDir dir_{"bw-config"};
    EnvVar home_{"HOME", dir_.path().string()};
    EnvVar xdg_{"XDG_CONFIG_HOME", std::nullopt};
};

}  // namespace bw::test
