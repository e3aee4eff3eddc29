#pragma once
// Showing a folder in the system's file manager: "xdg-open" started with the
// folder as its one argument (no URL text, no shell), reaped in the
// background so a slow file manager never holds up a frame.
//
//   if (auto r = open_with_system(folder); !r) …r.error()…   // "xdg-open not found"
//
// One small function on purpose: the program lookup will move to the
// platform layer's find_program / open_url.
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace bw {

// The first of `folders` holding an executable "xdg-open".
std::expected<std::filesystem::path, std::string> find_xdg_open(
    const std::vector<std::filesystem::path>& folders = {"/usr/bin", "/bin", "/usr/local/bin"});

// Starts `program` with `target` as its argument and reaps it in the
// background. The error says why it could not start.
std::expected<void, std::string> open_with_program(const std::filesystem::path& program,
                                                   const std::filesystem::path& target);

// open_with_program with the xdg-open that find_xdg_open finds.
std::expected<void, std::string> open_with_system(const std::filesystem::path& target);

}  // namespace bw
