// The workspace walk, the folder tree and the change signature.
#include "platform/file_io.h"
#include "storage/scan.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>
#include <unordered_map>

#include "i18n/unicode.h"
#include "storage/fast_text.h"
#include "storage/front_matter.h"
#include "storage/note_read_detail.h"
#include "storage/order.h"
#include "storage/scan_detail.h"

namespace bw {

namespace fs = std::filesystem;

namespace {

bool ascii_iequal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

std::vector<std::string> trimmed_ignore_list(const std::vector<std::string>& ignore) {
    std::vector<std::string> out;
    for (const auto& entry : ignore) {
        std::string_view t = text::trim(entry);
        if (!t.empty()) out.emplace_back(t);
    }
    return out;
}

// The name rules of should_skip_dir (all but the marker file).
bool skipped_by_name(std::string_view name, const std::vector<std::string>& trimmed_ignore) {
    if (!name.empty() && name.front() == '.') return true;
    for (auto n : SKIPPED_DIR_NAMES)
        if (name == n) return true;
    for (auto s : SKIPPED_DIR_SUFFIXES)
        if (name.ends_with(s)) return true;
    for (const auto& entry : trimmed_ignore)
        if (ascii_iequal(entry, name)) return true;
    return false;
}

bool has_marker_at(int parent_fd, const std::string& raw_name) {
    std::string marker = raw_name + "/" + std::string(SKIPPED_DIR_MARKER);
    struct stat st {};
    return ::fstatat(parent_fd, marker.c_str(), &st, 0) == 0 && S_ISREG(st.st_mode);
}

bool is_markdown_name(std::string_view name) {
    std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return false;
    std::string_view ext = name.substr(dot + 1);
    if (ext.empty() || !text::is_valid_utf8(ext)) return false;
    for (auto e : MARKDOWN_EXTENSIONS)
        if (ascii_iequal(ext, e)) return true;
    return false;
}

struct ListedEntry {
    std::string name;  // raw bytes
    unsigned char type;
};

// Lists a folder through a duplicate of `fd` (which stays open for openat).
// Returns false when the listing failed part-way; entries read so far stay.
bool list_dir(int fd, std::vector<ListedEntry>& entries) {
    int list_fd = ::dup(fd);
    if (list_fd < 0) return false;
    DIR* dir = ::fdopendir(list_fd);
    if (!dir) {
        ::close(list_fd);
        return false;
    }
    errno = 0;
    while (struct dirent* de = ::readdir(dir)) {
        std::string_view n = de->d_name;
        if (n != "." && n != "..") entries.push_back({std::string(n), de->d_type});
        errno = 0;
    }
    bool ok = errno == 0;
    ::closedir(dir);
    return ok;
}

// A regular Markdown file met by the walk. Return false to stop.
struct WalkFile {
    int dir_fd;                     // its folder, open
    const std::string& raw_name;    // file-system bytes
    const std::string& name;        // decoded
    const fs::path& dir_path;
    const std::string& rel_prefix;  // the folder's key followed by "/", or empty
    fs::path path() const { return dir_path / raw_name; }
    std::string rel() const { return rel_prefix + name; }
};
using FileVisitor = std::function<bool(const WalkFile&)>;

std::string decoded_name(const std::string& raw) {
    return storage_detail::fast_valid_utf8(raw) ? raw : text::decode_utf8_lossy(raw);
}

struct Walk {
    std::vector<std::string> ignore;
    FileVisitor visit;
    std::size_t errors = 0;
    bool remove_stale_temps = false;  // the scan tidies what killed saves left

    // Depth first, entries in listing order, links never followed.
    bool folder(int fd, const fs::path& dir_path, const std::string& rel_prefix) {
        std::vector<ListedEntry> entries;
        if (!list_dir(fd, entries)) ++errors;
        for (auto& e : entries) {
            unsigned char type = e.type;
            if (type == DT_UNKNOWN) {
                struct stat st {};
                if (::fstatat(fd, e.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
                    ++errors;
                    continue;
                }
                type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_LNK;
            }
            std::string name = decoded_name(e.name);
            if (type == DT_DIR) {
                if (skipped_by_name(name, ignore) || has_marker_at(fd, e.name)) continue;
                int sub = ::openat(fd, e.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (sub < 0) {
                    ++errors;
                    continue;
                }
                bool go_on = folder(sub, dir_path / e.name, rel_prefix + name + "/");
                ::close(sub);
                if (!go_on) return false;
                continue;
            }
            if (!name.empty() && name.front() == '.') continue;
            if (remove_stale_temps && type == DT_REG) storage_detail::remove_stale_note_temp_at(fd, e.name, is_markdown_name);
            if (type == DT_REG && is_markdown_name(e.name)) {
                if (!visit(WalkFile{fd, e.name, name, dir_path, rel_prefix})) return false;
            }
        }
        return true;
    }

    void run(const fs::path& root) {
        int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            ++errors;
            return;
        }
        folder(fd, root, "");
        ::close(fd);
    }
};

void fill_counts(FolderNode& node, const std::unordered_map<std::string_view, std::size_t>& direct) {
    auto it = direct.find(node.key);
    node.direct_count = it == direct.end() ? 0 : it->second;
    node.total_count = node.direct_count;
    for (auto& child : node.children) {
        fill_counts(child, direct);
        node.total_count += child.total_count;
    }
}

// One Markdown file met by a walk; false once the signature is complete
// (MAX_NOTES + 1 files), which ends the signature's own walk.
bool add_to_signature(WorkspaceSignature& sig, const WalkFile& file) {
    if (sig.file_count > MAX_NOTES) return false;
    struct stat st {};
    if (::fstatat(file.dir_fd, file.raw_name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_mtim.tv_sec >= 0)
        sig.newest_secs = std::max<uint64_t>(sig.newest_secs, static_cast<uint64_t>(st.st_mtim.tv_sec));
    if (sig.file_count == MAX_NOTES) {
        sig.file_count = MAX_NOTES + 1;
        return false;
    }
    ++sig.file_count;
    return true;
}

}  // namespace

bool should_skip_dir(std::string_view name, const fs::path& path, const std::vector<std::string>& ignore_dirs) {
    if (skipped_by_name(name, trimmed_ignore_list(ignore_dirs))) return true;
    struct stat st {};
    return ::stat((path / SKIPPED_DIR_MARKER).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool is_markdown_file(const fs::path& path) { return is_markdown_name(path.filename().native()); }

FolderNode new_folder_node(const fs::path& path) {
    FolderNode node;
    std::string name = path.filename().native();
    if (name.empty() && path.has_relative_path()) name = path.parent_path().filename().native();  // "a/b/"
    if (name.empty() || name == "." || name == "..") node.name = text::decode_utf8_lossy(path.native());
    else node.name = text::decode_utf8_lossy(name);
    node.path = path;
    return node;
}

std::vector<std::string> visible_subfolders(const fs::path& folder, const std::vector<std::string>& ignore_dirs) {
    std::vector<std::string> out;
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return out;
    std::vector<ListedEntry> entries;
    list_dir(fd, entries);
    std::vector<std::string> ignore = trimmed_ignore_list(ignore_dirs);
    for (auto& e : entries) {
        unsigned char type = e.type;
        if (type == DT_UNKNOWN) {
            struct stat st {};
            if (::fstatat(fd, e.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            if (S_ISDIR(st.st_mode)) type = DT_DIR;
        }
        if (type != DT_DIR) continue;
        if (skipped_by_name(text::decode_utf8_lossy(e.name), ignore) || has_marker_at(fd, e.name)) continue;
        out.push_back(std::move(e.name));
    }
    ::close(fd);
    return out;
}

void build_folder_tree(const fs::path& root, const fs::path& folder, FolderNode& node,
                       const std::vector<std::string>& ignore_dirs) {
    std::vector<std::string> names = visible_subfolders(folder, ignore_dirs);
    sort_dir_entries(names);
    for (const auto& raw : names) {
        FolderNode child;
        child.name = text::decode_utf8_lossy(raw);
        child.path = folder / raw;
        child.key = relative_key(root, child.path);
        build_folder_tree(root, child.path, child, ignore_dirs);
        node.children.push_back(std::move(child));
    }
}

std::size_t count_folder_notes(FolderNode& node, const std::vector<Note>& notes) {
    // One pass over the notes by parent key instead of one per folder.
    std::unordered_map<std::string_view, std::size_t> direct;
    for (const auto& note : notes) {
        std::string_view rel = note.rel_path;
        std::size_t slash = rel.rfind('/');
        ++direct[slash == std::string_view::npos ? std::string_view() : rel.substr(0, slash)];
    }
    fill_counts(node, direct);
    return node.total_count;
}

namespace storage_detail {

std::expected<Note, std::string> read_listed_note(const fs::path& path, std::string rel) {
    // The listing said regular file: a link put in its place is not followed.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::unexpected(os_error(errno));
    return read_note_fd(fd, path, std::move(rel));
}

namespace {

struct PendingNote {
    fs::path path;
    std::string rel;
};

// Reads the notes of a batch on a few threads; results keep batch order.
void read_batch(std::vector<PendingNote>& batch, const NoteReader& reader,
                std::vector<std::expected<Note, std::string>>& results) {
    results.clear();
    results.resize(batch.size(), std::unexpected(std::string()));
    std::size_t threads = std::min<std::size_t>(std::max(1u, std::thread::hardware_concurrency()), 4);
    threads = std::min(threads, (batch.size() + 63) / 64);  // small batches stay on this thread
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < batch.size();)
            results[i] = reader(batch[i].path, std::move(batch[i].rel));
    };
    std::vector<std::jthread> helpers;
    for (std::size_t t = 1; t < threads; ++t) helpers.emplace_back(work);
    work();
}

}  // namespace

WorkspaceScan scan_workspace_with(const fs::path& root, const std::vector<std::string>& ignore_dirs,
                                  const NoteReader& reader) {
    WorkspaceScan scan;
    scan.root = new_folder_node(root);
    struct stat st {};
    if (::stat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return scan;

    // Files are read in batches on several threads; the walk only collects
    // them. A batch never holds more files than there is room for notes, so
    // the limit is applied in walk order exactly as a one-by-one read would.
    // One full batch is read while the walk collects the next.
    constexpr std::size_t BATCH = 1024;
    using Results = std::vector<std::expected<Note, std::string>>;
    std::vector<PendingNote> pending;
    std::vector<PendingNote> in_flight;
    Results in_flight_results;
    // Each batch's notes stay where they were read until the sort moves them
    // once into place: a growing list would move (and touch fresh memory
    // for) every note several times over.
    std::vector<Results> read;
    std::size_t kept = 0;
    std::jthread reading;
    std::size_t failed_reads = 0;
    auto take_results = [&](Results&& results) {
        for (const auto& r : results) ++(r ? kept : failed_reads);
        read.push_back(std::move(results));
    };
    auto finish_in_flight = [&] {
        if (!reading.joinable()) return;
        reading.join();
        take_results(std::move(in_flight_results));
        in_flight.clear();
    };
    auto flush = [&] {
        finish_in_flight();
        Results results;
        read_batch(pending, reader, results);
        take_results(std::move(results));
        pending.clear();
    };
    auto flush_in_background = [&] {
        finish_in_flight();
        in_flight.swap(pending);
        in_flight_results = Results();
        reading = std::jthread([&] { read_batch(in_flight, reader, in_flight_results); });
    };
    Walk walk;
    walk.ignore = trimmed_ignore_list(ignore_dirs);
    walk.remove_stale_temps = true;
    walk.visit = [&](const WalkFile& file) {
        add_to_signature(scan.signature, file);
        // The batch being read counts as notes until its failures are known.
        if (kept + in_flight.size() + pending.size() >= MAX_NOTES) {
            flush();
            if (kept >= MAX_NOTES) {
                scan.truncated = true;
                return false;
            }
        }
        pending.push_back({file.path(), file.rel()});
        if (pending.size() >= BATCH) flush_in_background();
        return true;
    };
    walk.run(root);
    flush();
    scan.unreadable = walk.errors + failed_reads;
    // Note order, stable over walk order as sort_notes is.
    std::vector<Note*> order;
    order.reserve(kept);
    for (Results& batch : read)
        for (auto& r : batch)
            if (r) order.push_back(&*r);
    std::stable_sort(order.begin(), order.end(), [](const Note* a, const Note* b) { return note_order_less(*a, *b); });
    scan.notes.reserve(order.size());
    for (Note* note : order) scan.notes.push_back(std::move(*note));
    read.clear();
    build_folder_tree(root, root, scan.root, ignore_dirs);
    count_folder_notes(scan.root, scan.notes);
    return scan;
}

}  // namespace storage_detail

WorkspaceScan scan_workspace(const fs::path& root, const std::vector<std::string>& ignore_dirs) {
    return storage_detail::scan_workspace_with(root, ignore_dirs, storage_detail::read_listed_note);
}

WorkspaceSignature workspace_signature(const fs::path& root, const std::vector<std::string>& ignore_dirs) {
    WorkspaceSignature sig;
    Walk walk;
    walk.ignore = trimmed_ignore_list(ignore_dirs);
    walk.visit = [&](const WalkFile& file) { return add_to_signature(sig, file); };
    walk.run(root);
    return sig;
}

}  // namespace bw
