#pragma once
// How the two HTTPS clients connect. The defaults are the program's; tests
// point the Anthropic address at a loopback server, shorten the time-outs and
// hand in a test certificate authority or a libcurl that can't be loaded.
#include <chrono>
#include <filesystem>
#include <string>

namespace bw {

inline constexpr std::string_view ANTHROPIC_API_BASE = "https://api.anthropic.com";

struct HttpSettings {
    std::string anthropic_base{ANTHROPIC_API_BASE};     // "/v1/messages" is appended
    std::chrono::milliseconds connect_timeout{20'000};
    std::chrono::milliseconds read_timeout{600'000};   // each wait for data
    // Test-only: trust this CA file instead of the system's store.
    std::filesystem::path test_ca_file;
    // Test-only: load libcurl from this name or path instead of libcurl.so.4.
    std::string test_curl_library;
};

}  // namespace bw
