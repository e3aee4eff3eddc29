#pragma once
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>

namespace bw {

// Writes `bytes` to `path` in one go, creating the file or truncating an
// existing one (no temporary file). The error is the system's error text.
std::expected<void, std::string> write_file_bytes(const std::filesystem::path& path,
                                                  std::span<const std::uint8_t> bytes);

}  // namespace bw
