/*
 * Hands an exported file to the desktop, to be opened or shown in its folder. Both actions first
 * pass the path through one gate that checks it, and the launcher runs only when the gate agrees.
 * Failures come up as bare text; the direct calls turn them into a status line, while the threaded
 * one sends them unchanged.
 */
#include "print/desktop.h"

#include <sys/stat.h>

#include "i18n/unicode.h"
#include "platform/threads.h"
#include "shape/display_text.h"

namespace bw {

namespace {

std::string failure_status(const std::string& error) {
    return tr_fmt("OS の画面を開けませんでした: {error}", "Couldn't open the OS window: {error}", {{"error", error}});
}

template <class Open>
std::expected<void, std::string> hand_over_plain(const std::filesystem::path& path, Open open) {
    if (auto ok = check_exported_file(path); !ok) return ok;
    // The check above looks at the encoding of the extension only, so the whole path is tested
    // here.
    if (!text::is_valid_utf8(path.string())) return std::unexpected("invalid path");
    return open(path);
}

template <class Open>
std::optional<std::string> hand_over(const std::filesystem::path& path, Open open) {
    if (auto ok = hand_over_plain(path, open); !ok) return failure_status(ok.error());
    return std::nullopt;
}

}  // namespace

std::expected<void, std::string> check_exported_file(const std::filesystem::path& path) {
    const std::string s = path.string();
    const std::string name = path.filename().string();
    auto dot = name.rfind('.');
    // A name whose only dot comes first counts as having no extension: "/tmp/.pdf" is refused,
    // while "/tmp/Note.PDF" goes on with "pdf".
    bool ok = s.starts_with("/") && dot != std::string::npos && dot != 0;
    if (ok) {
        std::string ext = name.substr(dot + 1);
        for (char& c : ext)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        ok = text::is_valid_utf8(ext) && (ext == "html" || ext == "htm" || ext == "pdf");
    }
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file passes; the extension tested is the
    // link's own.
    if (ok) ok = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    if (!ok) return std::unexpected("not an exported file");
    return {};
}

std::optional<std::string> open_exported_file(const std::filesystem::path& path, const ProgramFolders& folders) {
    return hand_over(path, [&](const std::filesystem::path& p) { return open_path(p, folders); });
}

std::optional<std::string> reveal_exported_file(const std::filesystem::path& path, const ProgramFolders& folders) {
    return hand_over(path, [&](const std::filesystem::path& p) { return reveal_path(p, folders); });
}

void reveal_exported_file_later(const std::filesystem::path& path, Sender<std::string> failures,
                                const ProgramFolders& folders) {
    // The thread can outlive this call, so it gets its own copies. `failures` is copied, not
    // moved, because it is still needed below when the thread can't start.
    auto body = [path, failures, folders]() mutable {
        auto revealed = hand_over_plain(path, [&](const std::filesystem::path& p) { return reveal_path(p, folders); });
        if (!revealed) failures.send(std::move(revealed.error()));
    };
    if (auto started = start_named_thread("bw-reveal", std::move(body)); !started) failures.send(started.error());
}

}  // namespace bw
