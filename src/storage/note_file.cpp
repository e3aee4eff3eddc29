// Reading, saving and creating note files, file stems and folder copies.
#include "storage/note_file.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <set>
#include <signal.h>
#include <vector>

#include "i18n/languages.h"
#include "i18n/lookup.h"
#include "i18n/unicode.h"
#include "platform/file_io.h"
#include "platform/move_file.h"
#include "storage/fast_text.h"
#include "storage/front_matter.h"
#include "storage/note_read_detail.h"

namespace bw {

namespace fs = std::filesystem;


namespace {

NoteTime to_note_time(const struct timespec& ts) {
    auto d = std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
    return NoteTime(std::chrono::duration_cast<NoteTime::duration>(d));
}

std::string read_only_error() {
    return std::string(lookup_translation(
        ui_language_row(),
        "このノートは 4 MiB を超えるため途中までしか読み込んでいません。ファイルを切り詰めないよう保存しません",
        "This note is larger than 4 MiB and was only partly read; it is not saved so the file is not cut short"));
}

// Valid UTF-8 apart from one character cut short at the end (where the
// size limit stopped reading).
bool valid_but_cut_tail(std::string_view s) {
    std::size_t lead = s.size();
    for (int i = 0; i < 3 && lead > 0 && (static_cast<unsigned char>(s[lead - 1]) & 0xC0) == 0x80; ++i) --lead;
    if (lead > 0 && static_cast<unsigned char>(s[lead - 1]) >= 0xC0) --lead;
    else lead = s.size();
    return storage_detail::fast_valid_utf8(s.substr(0, lead));
}

std::string file_read_only_error() {
    return std::string(lookup_translation(ui_language_row(), "このファイルは読み取り専用に設定されています",
                                          "This file is set to read-only"));
}

std::string invalid_utf8_error() {
    return std::string(lookup_translation(
        ui_language_row(), "このファイルは UTF-8 として正しくないため、UTF-8 に変換するまで保存しません",
        "This file is not valid UTF-8; it is not saved until it is converted to UTF-8"));
}

std::expected<void, std::string> create_parent(const fs::path& path) {
    fs::path parent = path.parent_path();
    if (parent.empty()) return {};
    std::error_code ec;
    fs::create_directories(parent, ec);
    if (ec) return std::unexpected(os_error(ec.value()));
    return {};
}

// "{name}.{ext}.tmp{pid}" with "md" for a name without extension.
fs::path temp_path_for(const fs::path& path) {
    std::string name = path.filename().native();
    std::size_t dot = name.rfind('.');
    bool has_ext = dot != std::string::npos && dot != 0 && dot + 1 < name.size();
    std::string tmp_name = has_ext ? name : name + "." + std::string(NOTE_EXTENSION);
    tmp_name += ".tmp" + std::to_string(::getpid());
    return path.parent_path() / tmp_name;
}

// The process id in `name` when it is `prefix` followed by a decimal pid
// (no sign, no leading zero); none otherwise.
std::optional<pid_t> temp_owner(std::string_view name, std::string_view prefix) {
    if (!name.starts_with(prefix)) return std::nullopt;
    std::string_view digits = name.substr(prefix.size());
    if (digits.empty() || digits.size() > 9 || digits[0] == '0') return std::nullopt;
    pid_t pid = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        pid = pid * 10 + (c - '0');
    }
    return pid;
}

bool process_gone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

// Removes `name` in the open folder when it is a regular file (links and
// anything else stay) left by a process that no longer runs.
void remove_if_stale(int dir_fd, const char* name, pid_t owner) {
    if (owner == ::getpid() || !process_gone(owner)) return;
    struct stat st {};
    if (::fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) return;
    ::unlinkat(dir_fd, name, 0);
}

// Once per note and run: the temporary files of this note that earlier runs
// killed mid-save left behind (a later run has another pid, so the removal
// of our own temporary name never meets them).
void remove_stale_temps_of(const fs::path& path) {
    static std::mutex lock;
    static std::set<fs::path> done;
    {
        std::lock_guard guard(lock);
        if (!done.insert(path).second) return;
    }
    std::string tmp_name = temp_path_for(path).filename().native();
    std::string prefix = tmp_name.substr(0, tmp_name.rfind(".tmp") + 4);
    fs::path folder = path.parent_path();
    if (folder.empty()) folder = ".";
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    std::vector<std::pair<std::string, pid_t>> stale;
    int list_fd = ::dup(fd);
    if (DIR* dir = list_fd >= 0 ? ::fdopendir(list_fd) : nullptr) {
        while (struct dirent* de = ::readdir(dir))
            if (auto owner = temp_owner(de->d_name, prefix)) stale.emplace_back(de->d_name, *owner);
        ::closedir(dir);
    } else if (list_fd >= 0) {
        ::close(list_fd);
    }
    for (const auto& [name, owner] : stale) remove_if_stale(fd, name.c_str(), owner);
    ::close(fd);
}

// The atomic replace; with `replace` false an existing target is never
// overwritten (a new note must not take the place of another file).
std::expected<void, std::string> write_through_temp(const fs::path& path, std::string_view bytes, bool replace) {
    if (auto r = create_parent(path); !r) return r;
    fs::path tmp = temp_path_for(path);
    ::unlink(tmp.c_str());
    // Exclusive and without following links: a link planted at the temporary
    // name is never written through.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return std::unexpected(os_error(errno));
    auto fail = [&](std::string err) -> std::expected<void, std::string> {
        ::close(fd);
        ::unlink(tmp.c_str());
        return std::unexpected(std::move(err));
    };
    if (auto r = write_all(fd, bytes); !r) return fail(os_error(r.error()));
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (::fchmod(fd, st.st_mode & 07777) != 0) return fail(os_error(errno));
    }
    if (::close(fd) != 0 && errno != EINTR) {
        int err = errno;
        ::unlink(tmp.c_str());
        return std::unexpected(os_error(err));
    }
    int err = 0;
    if (replace) {
        if (::rename(tmp.c_str(), path.c_str()) != 0) err = errno;
    } else if (auto moved = rename_no_replace(tmp, path); !moved) {
        err = moved.error();
    }
    if (err != 0) {
        ::unlink(tmp.c_str());
        return std::unexpected(os_error(err));
    }
    remove_stale_temps_of(path);
    return {};
}

bool name_is_free(const fs::path& candidate, const std::optional<fs::path>& self) {
    if (self && candidate == *self) return true;
    struct stat st {};
    return ::stat(candidate.c_str(), &st) != 0;
}

std::string_view untitled() { return lookup_translation(ui_language_row(), "無題", "Untitled"); }

bool is_reserved_device_name(std::string_view stem) {
    std::string_view base = stem.substr(0, stem.find('.'));
    base = text::trim_end(base);
    std::string upper(base);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    static constexpr std::string_view WHOLE[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (auto w : WHOLE)
        if (upper == w) return true;
    if (upper.starts_with("COM") || upper.starts_with("LPT")) {
        std::string_view rest = std::string_view(upper).substr(3);
        if (rest.size() == 1 && rest[0] >= '0' && rest[0] <= '9') return true;
        if (rest == "¹" || rest == "²" || rest == "³") return true;
    }
    return false;
}

std::expected<void, std::string> copy_file_contents(int src_dir, const char* name, int dst_dir) {
    int in = ::openat(src_dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) return std::unexpected(os_error(errno));
    struct stat st {};
    if (::fstat(in, &st) != 0) {
        int err = errno;
        ::close(in);
        return std::unexpected(os_error(err));
    }
    if (!S_ISREG(st.st_mode)) {  // replaced by something else since the listing
        ::close(in);
        return {};
    }
    int out = ::openat(dst_dir, name, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, st.st_mode & 07777);
    if (out < 0) {
        int err = errno;
        ::close(in);
        return std::unexpected(os_error(err));
    }
    std::expected<void, std::string> result;
    std::vector<char> buf(1 << 16);
    for (;;) {
        ssize_t n = ::read(in, buf.data(), buf.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            result = std::unexpected(os_error(errno));
            break;
        }
        if (n == 0) break;
        if (auto w = write_all(out, std::string_view(buf.data(), static_cast<std::size_t>(n))); !w) {
            result = std::unexpected(os_error(w.error()));
            break;
        }
    }
    if (result) {
        if (::fchmod(out, st.st_mode & 07777) != 0) result = std::unexpected(os_error(errno));
        struct timespec times[2] = {st.st_atim, st.st_mtim};
        ::futimens(out, times);  // best effort: the copy keeps its note times
    }
    ::close(in);
    if (::close(out) != 0 && result && errno != EINTR) result = std::unexpected(os_error(errno));
    return result;
}

std::expected<void, std::string> copy_dir_at(int src_fd, int dst_fd) {
    int list_fd = ::dup(src_fd);
    if (list_fd < 0) return std::unexpected(os_error(errno));
    DIR* dir = ::fdopendir(list_fd);
    if (!dir) {
        int err = errno;
        ::close(list_fd);
        return std::unexpected(os_error(err));
    }
    ::rewinddir(dir);
    struct Entry {
        std::string name;
        unsigned char type;
    };
    std::vector<Entry> entries;
    errno = 0;
    while (struct dirent* de = ::readdir(dir)) {
        std::string_view n = de->d_name;
        if (n == "." || n == "..") continue;
        entries.push_back({std::string(n), de->d_type});
        errno = 0;
    }
    int list_err = errno;
    ::closedir(dir);
    if (list_err != 0) return std::unexpected(os_error(list_err));

    for (const auto& e : entries) {
        struct stat st {};
        if (::fstatat(src_fd, e.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return std::unexpected(os_error(errno));
        if (S_ISDIR(st.st_mode)) {
            if (::mkdirat(dst_fd, e.name.c_str(), 0777) != 0 && errno != EEXIST)
                return std::unexpected(os_error(errno));
            int sub_src = ::openat(src_fd, e.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub_src < 0) return std::unexpected(os_error(errno));
            int sub_dst = ::openat(dst_fd, e.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub_dst < 0) {
                int err = errno;
                ::close(sub_src);
                return std::unexpected(os_error(err));
            }
            auto r = copy_dir_at(sub_src, sub_dst);
            ::close(sub_src);
            ::close(sub_dst);
            if (!r) return r;
        } else if (S_ISREG(st.st_mode)) {
            if (auto r = copy_file_contents(src_fd, e.name.c_str(), dst_fd); !r) return r;
        } else if (S_ISLNK(st.st_mode)) {
            // Recreated as a link: its target is neither followed nor copied.
            std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
            ssize_t n = ::readlinkat(src_fd, e.name.c_str(), target.data(), target.size());
            if (n < 0) return std::unexpected(os_error(errno));
            target.resize(static_cast<std::size_t>(n));
            if (::symlinkat(target.c_str(), dst_fd, e.name.c_str()) != 0) return std::unexpected(os_error(errno));
        }
        // FIFOs, sockets and devices are skipped: opening one could block.
    }
    return {};
}

}  // namespace

namespace storage_detail {

void remove_stale_note_temp_at(int dir_fd, const std::string& name, bool (*is_note_name)(std::string_view)) {
    std::size_t at = name.rfind(".tmp");
    if (at == std::string::npos || at == 0) return;
    std::string_view note = std::string_view(name).substr(0, at);
    // A note without an extension saves through "{name}.md.tmp{pid}" too.
    if (!is_note_name(note)) return;
    if (auto owner = temp_owner(name, std::string_view(name).substr(0, at + 4))) remove_if_stale(dir_fd, name.c_str(), *owner);
}

std::expected<Note, std::string> read_note_fd(int fd, const fs::path& path, std::string rel_path) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        int err = errno;
        ::close(fd);
        return std::unexpected(os_error(err));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::unexpected(os_error(S_ISDIR(st.st_mode) ? EISDIR : EINVAL));
    }
    uint64_t length = static_cast<uint64_t>(st.st_size);
    std::string data;
    // The buffer is read into, never zero-filled first: with 20,000 notes
    // filling memory only to overwrite it costs as much as the reads.
    // (The size handed to the callback can exceed the one asked for with
    // this standard library, so the size asked for is returned.)
    auto grow_to = [&data](std::size_t size) {
        data.resize_and_overwrite(size, [size](char*, std::size_t) { return size; });
    };
    // One byte more than the length so a single read usually reaches the end.
    grow_to(static_cast<std::size_t>(std::min<uint64_t>(length, INITIAL_READ_BUFFER) + 1));
    std::size_t filled = 0;
    for (;;) {
        if (filled == data.size()) {
            if (filled >= MAX_NOTE_BYTES) break;
            grow_to(static_cast<std::size_t>(std::min<uint64_t>(std::max<std::size_t>(filled * 2, 65536), MAX_NOTE_BYTES)));
        }
        ssize_t n = ::read(fd, data.data() + filled, data.size() - filled);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            return std::unexpected(os_error(err));
        }
        if (n == 0) break;
        filled += static_cast<std::size_t>(n);
    }
    // A file that grew past the limit after its length was taken is also only
    // partly held, so it must not be written back either.
    bool grew = false;
    if (filled >= MAX_NOTE_BYTES) {
        char probe;
        ssize_t n;
        while ((n = ::read(fd, &probe, 1)) < 0 && errno == EINTR) {
        }
        grew = n > 0;
    }
    ::close(fd);
    data.resize(std::min<std::size_t>(filled, MAX_NOTE_BYTES));
    bool cut = length > MAX_NOTE_BYTES;

    Note note;
    // Usual case: the text is valid UTF-8 and needs no decoding. The block is
    // parsed from the bytes as read, and the body's lower-case copy doubles as
    // its UTF-8 check; any invalid byte sends the note down the decoding path.
    std::optional<std::string> body_lower;
    std::size_t body_start = 0;
    if (!cut) {
        FrontMatter fm = parse_front_matter(data, body_start);
        if (storage_detail::fast_valid_utf8(std::string_view(data).substr(0, body_start))) {
            // Most bodies need no lower-case copy at all (see body_folds_ascii).
            const std::string_view body = std::string_view(data).substr(body_start);
            note.body_folds_ascii = storage_detail::lowers_by_ascii_fold(body);
            body_lower = note.body_folds_ascii ? std::optional<std::string>(std::string())
                                               : storage_detail::fast_lower_valid(body);
            if (body_lower) note.front_matter = std::move(fm);
        }
    }
    if (body_lower) {
        data.erase(0, body_start);
    } else {
        if (!storage_detail::fast_valid_utf8(data)) {
            // A cut inside a character at the size limit is no fault of the file.
            note.invalid_utf8 = !cut || !valid_but_cut_tail(data);
            data = text::decode_utf8_lossy(data);
        }
        if (cut) data += LARGE_FILE_NOTICE;
        note.front_matter = parse_note_text_in_place(data);
        note.body_folds_ascii = storage_detail::lowers_by_ascii_fold(data);
        body_lower = note.body_folds_ascii ? std::string() : storage_detail::fast_lower(data);
    }
    note.body = std::move(data);
    note.body_lower = std::move(*body_lower);
    note.path = path;
    note.rel_path = std::move(rel_path);
    note.title = display_title(note.front_matter, note.body, path);
    note.title_lower = storage_detail::fast_lower(note.title);
    note.rel_path_lower = storage_detail::fast_lower(note.rel_path);
    note.modified = to_note_time(st.st_mtim);
    note.size = length;
    // A note cut at the size limit stays read-only for good; its own notice
    // says why, and converting could not make it whole.
    if (cut || grew) note.invalid_utf8 = false;
    note.file_read_only = !permission_bits_allow_writing(st);
    note.read_only = cut || grew || note.invalid_utf8 || note.file_read_only;
    return note;
}

}  // namespace storage_detail

std::expected<Note, std::string> read_note(const fs::path& root, const fs::path& path) {
    // Non-blocking open: a FIFO at the path must not hang the caller.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::unexpected(os_error(errno));
    return storage_detail::read_note_fd(fd, path, relative_key(root, path));
}

std::expected<void, std::string> check_note_writable(const Note& note) {
    if (note.invalid_utf8) return std::unexpected(invalid_utf8_error());
    if (note.file_read_only) return std::unexpected(file_read_only_error());
    if (note.read_only) return std::unexpected(read_only_error());
    return {};
}

std::expected<void, std::string> write_note(Note& note, std::string_view body) {
    if (auto r = check_note_writable(note); !r) return r;
    // Made read-only since it was read: the save would replace the file
    // the user protected. It is tried again until the file allows it.
    if (struct stat st {}; ::stat(note.path.c_str(), &st) == 0 && !permission_bits_allow_writing(st))
        return std::unexpected(file_read_only_error());
    // One reading: a first save that crosses a second still gets equal stamps.
    const std::string stamp = now_timestamp();
    note.front_matter.updated = stamp;
    if (!note.front_matter.created) note.front_matter.created = stamp;
    std::string title = display_title(note.front_matter, body, note.path);
    std::string text = serialize_note(note.front_matter, body);
    if (auto r = atomic_write_note(note.path, text); !r) return r;
    note.body = std::string(body);
    note.title = std::move(title);
    refresh_body_lower(note);
    note.title_lower = storage_detail::fast_lower(note.title);
    note.size = text.size();
    note.modified = std::chrono::time_point_cast<NoteTime::duration>(std::chrono::system_clock::now());
    return {};
}

std::expected<void, std::string> atomic_write_note(const fs::path& path, std::string_view bytes) {
    return write_through_temp(path, bytes, /*replace=*/true);
}

std::expected<fs::path, std::string> create_note_file(const fs::path& folder, std::string_view title,
                                                      std::optional<std::string_view> body) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return std::unexpected(os_error(ec.value()));
    std::string name(text::trim(title));
    if (name.empty()) name = std::string(lookup_translation(ui_language_row(), "無題のノート", "Untitled note"));
    fs::path path = unique_note_path(folder, name);
    FrontMatter fm;
    fm.title = name;
    fm.created = now_timestamp();
    fm.updated = fm.created;
    std::string text = body ? serialize_note(fm, *body) : serialize_note(fm, "# " + name + "\n\n");
    if (auto r = write_through_temp(path, text, /*replace=*/false); !r) return std::unexpected(r.error());
    return path;
}

namespace {

// folder/"{stem}{ext}", else numbered "{stem}-{n}{ext}", else with the
// process id: the first name that is free. Stem and extension are bytes,
// used as they are.
fs::path first_free_path(const fs::path& folder, const std::string& stem, const std::string& ext,
                         const std::optional<fs::path>& self) {
    fs::path candidate = folder / (stem + ext);
    if (name_is_free(candidate, self)) return candidate;
    for (int n = 2; n <= 9999; ++n) {
        candidate = folder / (stem + "-" + std::to_string(n) + ext);
        if (name_is_free(candidate, self)) return candidate;
    }
    std::string pid = std::to_string(::getpid());
    candidate = folder / (stem + "-" + pid + ext);
    if (name_is_free(candidate, self)) return candidate;
    // The process-id name is taken too (unlikely): keep counting after it so
    // the result never names an existing file.
    for (int n = 2; n <= 9999; ++n) {
        candidate = folder / (stem + "-" + pid + "-" + std::to_string(n) + ext);
        if (name_is_free(candidate, self)) return candidate;
    }
    return candidate;
}

}  // namespace

fs::path unique_note_path(const fs::path& folder, std::string_view title, const std::optional<fs::path>& self) {
    return first_free_path(folder, title_to_file_stem(title), "." + std::string(NOTE_EXTENSION), self);
}

fs::path unique_moved_path(const fs::path& folder, const fs::path& name) {
    const fs::path file = name.filename();
    std::string stem = file.stem().native();
    std::string ext = file.extension().native();
    if (stem.empty()) stem = "note";
    return first_free_path(folder, stem, ext, std::nullopt);
}

std::string title_to_file_stem(std::string_view title) {
    // The title itself keeps its marks; the name would show them as nothing.
    const std::string visible = text::without_name_invisibles(title);
    std::string mapped;
    mapped.reserve(visible.size());
    std::size_t pos = 0;
    while (pos < visible.size()) {
        char32_t c = text::decode_next(visible, pos);
        switch (c) {
            case 0: case U'"': case U'*': case U'/': case U':': case U'<': case U'>': case U'?': case U'|': case U'\\':
                mapped += '-';
                break;
            default:
                if (c < 0x21) mapped += ' ';
                else text::append_utf8(mapped, c);
        }
    }
    // Dots and spaces go from both ends until neither is left: one round
    // would make ". .hidden" a dot file, which the workspace scan skips.
    std::string_view s = text::trim(mapped);
    while (!s.empty() && s.front() == '.') s = text::trim(s.substr(1));
    while (!s.empty() && s.back() == '.') s = text::trim(s.substr(0, s.size() - 1));
    std::string stem = s.empty() ? std::string(untitled()) : std::string(s);
    if (is_reserved_device_name(stem)) stem.insert(0, "_");
    if (text::char_count(stem) > STEM_MAX_CHARS) stem.resize(text::char_to_byte(stem, STEM_MAX_CHARS));
    if (stem.size() > STEM_MAX_BYTES) {
        std::size_t cut = STEM_MAX_BYTES;
        while (cut > 0 && !text::is_char_boundary(stem, cut)) --cut;
        stem.resize(cut);
    }
    return stem;
}

std::expected<void, std::string> copy_dir_recursive(const fs::path& source, const fs::path& destination) {
    std::error_code ec;
    fs::path real_src = fs::weakly_canonical(fs::absolute(source, ec), ec);
    fs::path real_dst = fs::weakly_canonical(fs::absolute(destination, ec), ec);
    if (!ec) {
        auto s = real_src.begin(), d = real_dst.begin();
        while (s != real_src.end() && d != real_dst.end() && *s == *d) ++s, ++d;
        if (s == real_src.end())
            return std::unexpected(std::string(lookup_translation(
                ui_language_row(), "フォルダーをそれ自身の中にはコピーできません", "A folder cannot be copied into itself")));
    }
    fs::create_directories(destination, ec);
    if (ec) return std::unexpected(os_error(ec.value()));
    int src_fd = ::open(source.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (src_fd < 0) return std::unexpected(os_error(errno));
    int dst_fd = ::open(destination.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dst_fd < 0) {
        int err = errno;
        ::close(src_fd);
        return std::unexpected(os_error(err));
    }
    auto r = copy_dir_at(src_fd, dst_fd);
    ::close(src_fd);
    ::close(dst_fd);
    return r;
}

}  // namespace bw
