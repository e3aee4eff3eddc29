#pragma once
// A fresh temporary folder used as HOME for one test, removed afterwards.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace bw::test {

class TempHome {
public:
    TempHome() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "bw-config-XXXXXX").string();
        dir_ = mkdtemp(tmpl.data());
        if (const char* h = std::getenv("HOME")) old_home_ = h;
        if (const char* x = std::getenv("XDG_CONFIG_HOME")) old_xdg_ = x;
        setenv("HOME", dir_.c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
    }
    ~TempHome() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
        if (old_home_) setenv("HOME", old_home_->c_str(), 1);
        else unsetenv("HOME");
        if (old_xdg_) setenv("XDG_CONFIG_HOME", old_xdg_->c_str(), 1);
    }
    const std::filesystem::path& path() const { return dir_; }
    std::filesystem::path settings_dir() const { return dir_ / ".config" / "brindlewick"; }
    std::filesystem::path settings_file() const { return settings_dir() / "config.json"; }

private:
    std::filesystem::path dir_;
    std::optional<std::string> old_home_, old_xdg_;
};

inline void write_file(const std::filesystem::path& p, std::string_view bytes) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline unsigned file_mode(const std::filesystem::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mode & 07777;
}

}  // namespace bw::test
