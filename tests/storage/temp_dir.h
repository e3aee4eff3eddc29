/*
 * The folder is made on disk in the constructor and deleted with all its contents in the
 * destructor, so a test left early by a failed assertion still cleans up. The free functions take
 * plain paths and pass bytes through unchanged in binary mode.
 */
#pragma once
// A fresh temporary folder per test and small file helpers.
#include <algorithm>
#include <filesystem>
#include <vector>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include <stdlib.h>
#include <sys/stat.h>

namespace bw::test {

class TempDir {
public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "bw-storage-XXXXXX").string();
        // mkdtemp fills in the X's inside tmpl itself, hence the writable buffer, and makes the
        // folder with mode 0700.
        dir_ = mkdtemp(tmpl.data());
    }
    ~TempDir() {
        std::error_code ec;
        // With an error_code a failed removal is dropped; an exception leaving a destructor would
        // end the test program.
        std::filesystem::remove_all(dir_, ec);
    }
    const std::filesystem::path& path() const { return dir_; }
    std::filesystem::path operator/(const std::filesystem::path& rel) const { return dir_ / rel; }

private:
    std::filesystem::path dir_;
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
    // Drops the file type bits: 0100644 becomes 0644.
    return st.st_mode & 07777;
}

// Names of the entries of a folder, sorted.
inline std::vector<std::string> list_names(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace bw::test
