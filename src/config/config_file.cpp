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

// Settings are a few kilobytes; a file far beyond this is not one, and
// parsing it would hold up the first frame for seconds.
constexpr std::size_t SETTINGS_MAX_BYTES = 1 << 20;

// Reads a whole regular file of at most SETTINGS_MAX_BYTES; the error is the
// errno (EFBIG when larger, ENOENT for anything that holds no data). A FIFO
// or device at the path must not block.
std::expected<std::string, int> read_small_file(const fs::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::unexpected(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // A FIFO, socket or device holds no settings: as good as missing.
        int err = S_ISDIR(st.st_mode) ? EISDIR : ENOENT;
        ::close(fd);
        return std::unexpected(err);
    }
    std::string data;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            return std::unexpected(err);
        }
        if (n == 0) break;
        data.append(buf, static_cast<std::size_t>(n));
        if (data.size() > SETTINGS_MAX_BYTES) {
            ::close(fd);
            return std::unexpected(EFBIG);
        }
    }
    ::close(fd);
    return data;
}

// Where a save must write: the file a symbolic link at `path` leads to (a
// dotfile manager's link stays a link and its target gets the settings), or
// `path` itself when it is no link or the link leads nowhere.
fs::path write_target(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_symlink(path, ec)) return path;
    fs::path real = fs::canonical(path, ec);
    if (!ec) return fs::is_regular_file(real, ec) ? real : path;
    // A link to a file not made yet (a fresh dotfile checkout): the settings
    // go where it leads, so the link stays a link.
    fs::path dest = fs::read_symlink(path, ec);
    if (ec) return path;
    if (dest.is_relative()) dest = path.parent_path() / dest;
    if (fs::symlink_status(dest, ec).type() != fs::file_type::not_found) return path;
    if (!fs::is_directory(dest.parent_path(), ec)) return path;
    return dest;
}

// Copies the file's bytes to `to` through a private temporary file, however
// large it is.
std::expected<void, std::string> copy_private(const fs::path& from, const fs::path& to) {
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0) return std::unexpected(os_error(errno));
    fs::path tmp = to;
    tmp += ".tmp";
    ::unlink(tmp.c_str());
    int out = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (out < 0) {
        int err = errno;
        ::close(in);
        return std::unexpected(os_error(err));
    }
    int err = 0;
    if (auto copied = copy_all(in, out); !copied) err = copied.error();
    ::close(in);
    if (err == 0 && ::fsync(out) != 0) err = errno;
    if (::close(out) != 0 && err == 0 && errno != EINTR) err = errno;
    if (err == 0 && ::rename(tmp.c_str(), to.c_str()) != 0) err = errno;
    if (err != 0) {
        ::unlink(tmp.c_str());
        return std::unexpected(os_error(err));
    }
    return {};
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

SettingsLoad load_config_checked() {
    SettingsLoad out;
    out.path = config_file_path();
    std::optional<Config> loaded;
    auto data = read_small_file(out.path);
    if (data) {
        loaded = parse_config(*data);
        // An empty file is a fresh start, not a damaged one.
        if (!loaded && !only_json_whitespace(*data)) out.fault = SettingsFault::Damaged;
    } else if (data.error() != ENOENT) {
        out.fault = SettingsFault::Unreadable;
        out.error = os_error(data.error());
    }
    out.config = loaded ? std::move(*loaded) : default_config();
    normalize_config(out.config);
    return out;
}

Config load_config() { return load_config_checked().config; }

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
    // A file the next start would refuse to read must not replace one it can.
    if (bytes->size() > SETTINGS_MAX_BYTES) return std::unexpected(os_error(EFBIG));

    fs::path target = write_target(path);
    auto existing = read_small_file(target);
    if (!existing) {
        // A settings file that is there but can't be read (no permission, a
        // folder, far too large) may still hold the user's keys: never
        // replace what could not even be looked at.
        if (existing.error() != ENOENT) return std::unexpected(os_error(existing.error()));
    } else if (!only_json_whitespace(*existing) && !parse_config(*existing)) {
        // A settings file that does not load (a hand-edited typo, a stray BOM)
        // still holds the user's settings and keys: keep a copy before replacing.
        fs::path bad = path;
        bad += ".bad";
        if (auto r = copy_private(target, bad); !r) return std::unexpected(r.error());
    }
    return atomic_write_private(target, *bytes);
}

}  // namespace bw
