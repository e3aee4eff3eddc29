// Where the settings file lives, loading with normalisation, and the private
// atomic save.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "config/config.h"
#include "i18n/unicode.h"
#include "platform/file_io.h"
#include "platform/paths.h"

namespace bw {

namespace fs = std::filesystem;

namespace {

bool is_blank(std::string_view s) { return text::trim(s).empty(); }

float clamp_float(float v, float low, float high) {
    if (v < low) return low;
    if (v > high) return high;
    return v;
}

// Reads a whole regular file. A FIFO or device at the path must not block.
std::optional<std::string> read_small_file(const fs::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::string data;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        data.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return data;
}

bool only_json_whitespace(std::string_view s) {
    return s.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

}  // namespace

fs::path absolute_workspace(const fs::path& path) {
    if (path.empty()) return path;
    // "~" typed into the settings means the home folder, not a folder named
    // "~" in whatever directory the program was started from.
    fs::path expanded = path;
    const std::string& raw = path.native();
    if (raw == "~" || raw.starts_with("~/")) {
        if (auto home = home_dir()) expanded = *home / (raw.size() > 2 ? raw.substr(2) : std::string());
    }
    std::error_code ec;
    fs::path abs = fs::absolute(expanded, ec);
    if (ec) return path;
    // Drop "." components only: ".." is kept because a link before it would
    // make the lexical shortcut point elsewhere.
    fs::path out;
    for (const auto& part : abs) {
        if (part == "." || part.empty()) continue;
        out /= part;
    }
    return out;
}

fs::path default_workspace_dir() {
    std::optional<fs::path> home = home_dir();
    fs::path base = home ? *home : fs::path(".");
    const fs::path candidates[] = {
        base / "ドキュメント" / "work",
        base / "Documents" / "work",
        base / "BrindleWick",
    };
    for (const auto& c : candidates) {
        std::error_code ec;
        if (fs::is_directory(c, ec)) return c;
    }
    return candidates[1];
}

Config default_config() {
    Config c;
    c.workspace = default_workspace_dir();
    return c;
}

void normalize_config(Config& c) {
    if (is_blank(c.model)) c.model = DEFAULT_MODEL;
    if (is_blank(c.openai_model)) c.openai_model = DEFAULT_OPENAI_MODEL;
    if (is_blank(c.openai_base_url)) c.openai_base_url = DEFAULT_OPENAI_BASE_URL;
    bool known_effort = false;
    for (auto level : EFFORT_LEVELS) known_effort = known_effort || c.effort == level;
    if (!known_effort) c.effort = DEFAULT_EFFORT;
    if (!std::isfinite(c.split_ratio)) c.split_ratio = 0.5f;
    // NaN sizes cannot come from a file; treat them like the default anyway.
    if (std::isnan(c.font_size)) c.font_size = 14.0f;
    if (std::isnan(c.editor_font_size)) c.editor_font_size = 15.0f;
    if (std::isnan(c.sidebar_width)) c.sidebar_width = 260.0f;
    c.font_size = clamp_float(c.font_size, 10.0f, 26.0f);
    c.editor_font_size = clamp_float(c.editor_font_size, 10.0f, 30.0f);
    c.sidebar_width = clamp_float(c.sidebar_width, 180.0f, 560.0f);
    c.split_ratio = clamp_float(c.split_ratio, 0.2f, 0.8f);
    if (c.max_tokens < 1024) c.max_tokens = 1024;
    if (c.max_tokens > 128000) c.max_tokens = 128000;
    if (c.workspace.empty()) c.workspace = default_workspace_dir();
    c.workspace = absolute_workspace(c.workspace);
}

fs::path config_base_dir() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg && fs::path(xdg).is_absolute()) return fs::path(xdg);
    if (auto home = home_dir()) return *home / ".config";
    return fs::path(".");
}

fs::path config_file_path() {
    fs::path base = config_base_dir();
    fs::path dir = base / "brindlewick";
    fs::path old_dir = base / "brindle-wick";
    std::error_code ec;
    if (!fs::exists(dir, ec)) {
        if (fs::is_directory(old_dir, ec)) fs::rename(old_dir, dir, ec);  // failure ignored
    }
    return dir / "config.json";
}

Config load_config() {
    std::optional<Config> loaded;
    if (auto data = read_small_file(config_file_path())) loaded = parse_config(*data);
    Config c = loaded ? std::move(*loaded) : default_config();
    normalize_config(c);
    return c;
}

std::expected<void, std::string> atomic_write_private(const fs::path& target, std::string_view bytes) {
    fs::path tmp = target;
    tmp += ".tmp";
    ::unlink(tmp.c_str());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return std::unexpected(os_error(errno));
    // Whatever fails, the temporary file goes and the old settings stay.
    auto fail = [&](int err) -> std::expected<void, std::string> {
        if (fd >= 0) ::close(fd);
        ::unlink(tmp.c_str());
        return std::unexpected(os_error(err));
    };
    if (auto w = write_all(fd, bytes); !w) return fail(w.error());
    while (::fsync(fd) != 0) {
        if (errno != EINTR) return fail(errno);
    }
    int closed = ::close(fd);
    fd = -1;
    if (closed != 0 && errno != EINTR) return fail(errno);
    if (::rename(tmp.c_str(), target.c_str()) != 0) return fail(errno);
    // Make the rename itself durable.
    fs::path dir = target.parent_path();
    if (dir.empty()) dir = ".";
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        while (::fsync(dfd) != 0 && errno == EINTR) {
        }
        ::close(dfd);
    }
    return {};
}

std::expected<void, std::string> save_config(const Config& config) {
    fs::path path = config_file_path();
    std::error_code ec;
    if (!path.parent_path().empty()) {
        fs::create_directories(path.parent_path(), ec);
        if (ec) return std::unexpected(os_error(ec.value()));
    }
    auto bytes = serialize_config(config);
    if (!bytes) return std::unexpected(bytes.error());

    // A settings file that does not load (a hand-edited typo, a stray BOM)
    // still holds the user's settings and keys: keep a copy before replacing.
    if (auto existing = read_small_file(path)) {
        if (!only_json_whitespace(*existing) && !parse_config(*existing)) {
            fs::path bad = path;
            bad += ".bad";
            if (auto r = atomic_write_private(bad, *existing); !r)
                return std::unexpected(r.error());
        }
    }
    return atomic_write_private(path, *bytes);
}

}  // namespace bw
