#pragma once
#include <filesystem>
#include <optional>

namespace bw {

// The home folder: $HOME when set and not empty, else the account's home
// directory from the user database; nullopt when neither exists.
std::optional<std::filesystem::path> home_dir();

// The system's temporary folder ($TMPDIR, else /tmp).
std::filesystem::path temp_dir();

}  // namespace bw
