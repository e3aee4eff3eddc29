// The workspace scan: skip rules, links, the folder tree and its counts, the
// note limit, unreadable notes and the change signature.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <set>

#include "storage/order.h"
#include "storage/scan.h"
#include "storage/scan_detail.h"
#include "support/temp_dir.h"

namespace bw {
namespace {

namespace fs = std::filesystem;
using test::write_file;

// The set drops order and duplicates, so tests that care about either must also check the size or
// the order of scan.notes.
std::set<std::string> rel_paths(const WorkspaceScan& scan) {
    std::set<std::string> out;
    for (const auto& n : scan.notes) out.insert(n.rel_path);
    return out;
}

std::vector<std::string> child_names(const FolderNode& node) {
    std::vector<std::string> out;
    for (const auto& c : node.children) out.push_back(c.name);
    return out;
}

// The pointer leads into node.children, so it lasts only while the tree is alive and unchanged. It
// is null when no direct child has that exact name; deeper levels are not searched.
const FolderNode* find_child(const FolderNode& node, std::string_view name) {
    for (const auto& c : node.children)
        if (c.name == name) return &c;
    return nullptr;
}

TEST(ScanWorkspace, SkipRulesAndMarkdownNames) {
    test::TempDir t;
    fs::path ws = t / "build";  // only folders below the root are filtered by name
    // Names that differ by one detail sit side by side: "md" has no dot, ".md" is nothing but a
    // dot name, and "Builder" merely begins with the skipped "build". "archive" and "ARCHIVE" must
    // be separate folders, so the counts below need a case-sensitive file system.
    for (const char* f : {"notes.MD", "a.Markdown", "b.mkd", "c.mdown", "md", "x.md.bak", ".hidden.md", ".md",
                          ".trash/t.md", ".git/g.md", "node_modules/n.md", "My.app/m.md", "pkg.egg-info/e.md",
                          "x.dist-info/d.md", "venv2/v.md", "archive/a.md", "ARCHIVE/a.md", "ärchive/a.md",
                          "keep/k.md", "build/b.md", "Pods/p.md", "Builder/ok.md"})
        write_file(ws / f, "text");
    write_file(ws / "venv2" / "pyvenv.cfg", "home = /usr");
    // Makes pyvenv.cfg a folder here. Only a regular file marks a virtual environment, so cfgdir
    // is still walked and its c.md is found.
    write_file(ws / "cfgdir" / "pyvenv.cfg" / "x", "not a regular marker");
    write_file(ws / "cfgdir" / "c.md", "text");

    // The entry " Archive " is trimmed and matched without regard to ASCII case, so it drops both
    // "archive" and "ARCHIVE". The empty entry matches nothing. "Ärchive" does not drop "ärchive",
    // because only ASCII letters are folded.
    WorkspaceScan scan = scan_workspace(ws, {" Archive ", "", "Ärchive"});
    EXPECT_EQ(rel_paths(scan), (std::set<std::string>{"notes.MD", "a.Markdown", "b.mkd", "c.mdown", "ärchive/a.md",
                                                       "keep/k.md", "Builder/ok.md", "cfgdir/c.md"}));
    EXPECT_EQ(child_names(scan.root), (std::vector<std::string>{"Builder", "cfgdir", "keep", "ärchive"}));
    EXPECT_EQ(scan.root.name, "build");
    EXPECT_EQ(scan.unreadable, 0u);
    EXPECT_FALSE(scan.truncated);

    // The eight notes from above plus archive/a.md and ARCHIVE/a.md make ten. The trailing "."
    // must not make the root count as a hidden folder.
    EXPECT_EQ(scan_workspace(t / "build" / ".", {}).notes.size(), 10u);  // archive folders back in
    write_file(t / ".notes" / "n.md", "x");
    EXPECT_EQ(scan_workspace(t / ".notes", {}).notes.size(), 1u);
}

TEST(ScanWorkspace, SymbolicLinksAreNotFollowedBelowTheRoot) {
    test::TempDir t;
    write_file(t / "outside" / "o.md", "outside");
    write_file(t / "ws" / "real.md", "real");
    fs::create_symlink(t / "ws" / "real.md", t / "ws" / "link.md");
    fs::create_directory_symlink(t / "outside", t / "ws" / "dirlink");
    fs::create_directory_symlink(t / "ws", t / "ws-link");

    WorkspaceScan scan = scan_workspace(t / "ws", {});
    EXPECT_EQ(rel_paths(scan), std::set<std::string>{"real.md"});
    EXPECT_TRUE(scan.root.children.empty());
    // A root that is itself a link is followed.
    WorkspaceScan via_link = scan_workspace(t / "ws-link", {});
    EXPECT_EQ(rel_paths(via_link), std::set<std::string>{"real.md"});
    // Note paths are built on the root as the caller gave it, not on the link's target.
    EXPECT_EQ(via_link.notes[0].path, t / "ws-link" / "real.md");
    EXPECT_EQ(workspace_signature(t / "ws", {}).file_count, 1u);
}

// The scan tidies what saves killed by an earlier run left: the temporary
// files of notes whose process is gone, in every folder it walks. Files of
// a running process and anything not named like a note's temporary file stay.
TEST(ScanWorkspace, RemovesStaleTemporaryFilesOfNotes) {
    test::TempDir t;
    pid_t child = ::fork();
    // The child ends at once, and waitpid then reaps it. Until that happens a zombie still holds
    // its process id and would look like a running process. _exit keeps the child from running the
    // test program's exit handlers.
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    const std::string dead = std::to_string(child);
    // The parent of the test process is a running process other than the one doing the scan, so
    // its file must survive.
    const std::string live = std::to_string(::getppid());
    write_file(t / "a.md", "a\n");
    write_file(t / ("a.md.tmp" + dead), "a, half saved\n");
    // There is no b.markdown beside it: a stale file is removed even when its note no longer
    // exists.
    write_file(t / "sub" / ("b.markdown.tmp" + dead), "b of a deleted note\n");
    write_file(t / "sub" / ("b.md.tmp" + live), "being saved\n");
    write_file(t / "sub" / ("list.txt.tmp" + dead), "not a note's\n");
    // The extra 0 puts a leading zero before the process id, which std::to_string never writes, so
    // the name does not count as a temporary file of a note.
    write_file(t / "sub" / ("c.md.tmp0" + dead), "not our naming\n");

    WorkspaceScan scan = scan_workspace(t.path(), {});
    EXPECT_EQ(rel_paths(scan), (std::set<std::string>{"a.md"}));
    EXPECT_EQ(test::list_names(t.path()), (std::vector<std::string>{"a.md", "sub"}));
    std::vector<std::string> kept = {"b.md.tmp" + live, "list.txt.tmp" + dead, "c.md.tmp0" + dead};
    // The names are put in sorted order to match the listing they are compared with.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(test::list_names(t / "sub"), kept);
}

TEST(ScanWorkspace, TreeOrderAndCounts) {
    test::TempDir t;
    fs::path ws = t / "ws";
    for (const char* f : {"top.md", "a/b/c.md", "a/b/d.md", "a/e.md", "Zeta/z.md", "alpha/x.md"}) write_file(ws / f, "x");
    fs::create_directories(ws / "empty");
    fs::create_directories(ws / "B");
    fs::create_directories(ws / "b");

    WorkspaceScan scan = scan_workspace(ws, {});
    const FolderNode& root = scan.root;
    EXPECT_EQ(root.key, "");
    // direct_count takes in only the notes lying in the folder itself, while total_count adds
    // those of all subfolders. For the root that is top.md alone against 1 + 3 (a) + 1 (Zeta) + 1
    // (alpha) = 6.
    EXPECT_EQ(root.direct_count, 1u);
    EXPECT_EQ(root.total_count, 6u);
    std::vector<std::string> names = child_names(root);
    // "B" and "b" keep the file system's listing order between them.
    std::vector<std::string> expected_a = {"a", "alpha", "B", "b", "empty", "Zeta"};
    std::vector<std::string> expected_b = {"a", "alpha", "b", "B", "empty", "Zeta"};
    EXPECT_TRUE(names == expected_a || names == expected_b);

    const FolderNode* a = find_child(root, "a");
    // ASSERT rather than EXPECT, since the next lines dereference the pointer and the test must
    // stop here if it is null.
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->key, "a");
    EXPECT_EQ(a->direct_count, 1u);
    EXPECT_EQ(a->total_count, 3u);
    const FolderNode* b = find_child(*a, "b");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->key, "a/b");
    EXPECT_EQ(b->path, ws / "a" / "b");
    EXPECT_EQ(b->direct_count, 2u);
    EXPECT_EQ(b->total_count, 2u);
    // Folders without notes stay in the tree with a count of zero.
    const FolderNode* empty = find_child(root, "empty");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->total_count, 0u);
}

TEST(ScanWorkspace, MissingOrFileRootGivesEmptyScan) {
    test::TempDir t;
    write_file(t / "file", "x");
    // A missing root and a root that is a plain file give the same result: an empty scan that
    // still carries the requested path, with nothing counted as unreadable.
    for (fs::path root : {t / "missing", t / "file"}) {
        WorkspaceScan scan = scan_workspace(root, {});
        EXPECT_TRUE(scan.notes.empty());
        EXPECT_EQ(scan.unreadable, 0u);
        EXPECT_TRUE(scan.root.children.empty());
        EXPECT_EQ(scan.root.path, root);
        EXPECT_EQ(workspace_signature(root, {}), (WorkspaceSignature{0, 0}));
        EXPECT_EQ(scan.signature, (WorkspaceSignature{0, 0}));
    }
    // "/" has no last component, so the whole path serves as the name. A trailing slash is
    // ignored, which gives "ws" in the next case.
    EXPECT_EQ(new_folder_node("/").name, "/");
    EXPECT_EQ(new_folder_node("/notes/ws/").name, "ws");
}

TEST(ScanWorkspace, FailedReadsAreCountedAndTheWalkGoesOn) {
    test::TempDir t;
    fs::path ws = t / "ws";
    for (const char* f : {"a.md", "bad.md", "sub/c.md", "sub/bad.md"}) write_file(ws / f, "x");
    // The reader fails the way a note replaced by a folder (EISDIR) or cut
    // off from its folder (ENOTDIR) would; the walk keeps going.
    auto reader = [](const fs::path& path, std::string rel) -> std::expected<Note, std::string> {
        if (path.filename() == "bad.md") return std::unexpected(std::string("Is a directory (os error 21)"));
        return storage_detail::read_listed_note(path, std::move(rel));
    };
    WorkspaceScan scan = storage_detail::scan_workspace_with(ws, {}, reader);
    EXPECT_EQ(rel_paths(scan), (std::set<std::string>{"a.md", "sub/c.md"}));
    EXPECT_EQ(scan.unreadable, 2u);
    // Folder counts cover only notes that were read, so the two failed ones are missing here
    // although the signature includes them.
    EXPECT_EQ(scan.root.total_count, 2u);
    // The signature does not open notes: both failing files still count.
    EXPECT_EQ(workspace_signature(ws, {}).file_count, 4u);
    EXPECT_EQ(scan.signature, workspace_signature(ws, {}));
}

TEST(ScanWorkspace, NoteLimit) {
    test::TempDir t;
    fs::path ws = t / "ws";
    // Spreads the notes over 20 folders, d0 to d19. Exactly MAX_NOTES is still a full scan;
    // truncation begins with one more.
    for (std::size_t i = 0; i < MAX_NOTES; ++i) write_file(ws / ("d" + std::to_string(i % 20)) / (std::to_string(i) + ".md"), "");
    WorkspaceScan full = scan_workspace(ws, {});
    EXPECT_EQ(full.notes.size(), MAX_NOTES);
    EXPECT_FALSE(full.truncated);
    EXPECT_EQ(full.root.total_count, MAX_NOTES);
    EXPECT_EQ(workspace_signature(ws, {}).file_count, MAX_NOTES);
    EXPECT_EQ(full.signature, workspace_signature(ws, {}));

    // Goes straight into the root, so the number of child folders stays 20.
    write_file(ws / "one-more.md", "");
    WorkspaceScan over = scan_workspace(ws, {});
    EXPECT_EQ(over.notes.size(), MAX_NOTES);
    EXPECT_TRUE(over.truncated);
    EXPECT_EQ(over.root.children.size(), 20u);  // the tree is complete even when notes are not
    // The limit applies to the notes loaded, not to the signature, so changes among the notes left
    // out can still be noticed.
    EXPECT_EQ(workspace_signature(ws, {}).file_count, MAX_NOTES + 1);
    EXPECT_EQ(over.signature, workspace_signature(ws, {}));
}

// Notes read in several batches on several threads, some failing, still
// come out whole and in note order: pinned first, newest first, then by path.
TEST(ScanWorkspace, NotesOfEveryBatchComeInNoteOrder) {
    test::TempDir t;
    fs::path ws = t / "ws";
    constexpr int COUNT = 2600;  // more than two batches
    std::set<std::string> expected;
    for (int i = 0; i < COUNT; ++i) {
        const std::string rel = "d" + std::to_string(i % 7) + "/n" + std::to_string(i) + ".md";
        write_file(ws / rel, i % 13 == 0 ? "---\npinned: true\n---\nx" : "x");
        // Five different times, a minute apart, leave hundreds of notes tied on time, so the path
        // has to decide between them across batches.
        struct timespec times[2] = {{1700000000 + (i % 5) * 60, 0}, {1700000000 + (i % 5) * 60, 0}};
        ::utimensat(AT_FDCWD, (ws / rel).c_str(), times, 0);
        if (i % 11 != 0) expected.insert(rel);
    }
    // Captures nothing and changes no shared state, so several threads can call it at once. It
    // takes the number from the name: "n22" gives 22, a multiple of 11, and fails, matching the
    // rule that filled expected.
    auto reader = [](const fs::path& path, std::string rel) -> std::expected<Note, std::string> {
        const std::string stem = path.stem().string();
        if (std::stoi(stem.substr(1)) % 11 == 0) return std::unexpected(std::string("Permission denied (os error 13)"));
        return storage_detail::read_listed_note(path, std::move(rel));
    };
    WorkspaceScan scan = storage_detail::scan_workspace_with(ws, {}, reader);
    EXPECT_EQ(rel_paths(scan), expected);
    // Catches a note delivered twice, which the set comparison above would hide.
    EXPECT_EQ(scan.notes.size(), expected.size());
    // Multiples of 11 from 0 to 2596 make 237 failures, leaving 2363 notes.
    EXPECT_EQ(scan.unreadable, static_cast<std::size_t>(COUNT - static_cast<int>(expected.size())));
    EXPECT_TRUE(std::is_sorted(scan.notes.begin(), scan.notes.end(), note_order_less));
    EXPECT_TRUE(scan.notes.front().front_matter.pinned);
    EXPECT_EQ(scan.root.total_count, expected.size());
}

// Call it after the file is written, since writing sets a new time. With AT_SYMLINK_NOFOLLOW a
// link's own time would change, not its target's.
void set_mtime(const fs::path& p, time_t secs) {
    struct timespec times[2] = {{secs, 0}, {secs, 0}};
    ::utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

TEST(WorkspaceSignature, ChangesWithContentNotWithRenames) {
    test::TempDir t;
    fs::path ws = t / "ws";
    write_file(ws / "a.md", "a");
    write_file(ws / "sub" / "b.md", "b");
    write_file(ws / "other.txt", "x");
    write_file(ws / "node_modules" / "n.md", "n");
    set_mtime(ws / "a.md", 1000);
    set_mtime(ws / "sub" / "b.md", 2000);
    set_mtime(ws / "other.txt", 9000);
    set_mtime(ws / "node_modules" / "n.md", 9000);
    WorkspaceSignature base = workspace_signature(ws, {});
    // The signature is the number of notes and the newest modification time in whole seconds. The
    // text file and the note in node_modules are both newer, at 9000, but neither counts.
    EXPECT_EQ(base, (WorkspaceSignature{2, 2000}));

    // A rename keeps the file's modification time, so both the count and the maximum stay the
    // same.
    fs::rename(ws / "a.md", ws / "renamed.md");
    EXPECT_EQ(workspace_signature(ws, {}), base);

    set_mtime(ws / "renamed.md", 3000);
    EXPECT_EQ(workspace_signature(ws, {}), (WorkspaceSignature{2, 3000}));

    write_file(ws / "new.md", "n");
    set_mtime(ws / "new.md", 100);
    EXPECT_EQ(workspace_signature(ws, {}), (WorkspaceSignature{3, 3000}));
    // Excluding "sub" leaves renamed.md (3000) and new.md (100).
    EXPECT_EQ(workspace_signature(ws, {"sub"}), (WorkspaceSignature{2, 3000}));

    // All other times drop to 10, so the result shows that the negative time adds to the count but
    // not to the maximum.
    set_mtime(ws / "new.md", -5);  // before 1970: counted, not a time
    set_mtime(ws / "renamed.md", 10);
    set_mtime(ws / "sub" / "b.md", 10);
    EXPECT_EQ(workspace_signature(ws, {}), (WorkspaceSignature{3, 10}));
}

// A note changed by another program after the scan read it must show as a
// change at the next check; a signature taken by a second walk after the
// scan would already include the change and hide it for good.
TEST(ScanWorkspace, SignatureIsTakenBeforeEachFileIsRead) {
    test::TempDir t;
    fs::path ws = t / "ws";
    for (const char* f : {"a.md", "b.md", "c.md"}) {
        write_file(ws / f, "x");
        set_mtime(ws / f, 1000);
    }
    std::vector<fs::path> read;
    auto reader = [&](const fs::path& path, std::string rel) -> std::expected<Note, std::string> {
        read.push_back(path);
        // By the third call the first note has already been read, so this edit falls inside the
        // scan but after that note's content was taken.
        if (read.size() == 3) set_mtime(read.front(), 5000);  // the first note, edited outside meanwhile
        return storage_detail::read_listed_note(path, std::move(rel));
    };
    WorkspaceScan scan = storage_detail::scan_workspace_with(ws, {}, reader);
    ASSERT_EQ(read.size(), 3u);
    // Keeps the old time 1000, while a fresh walk now finds 5000. That difference is what makes
    // the next check report a change.
    EXPECT_EQ(scan.signature, (WorkspaceSignature{3, 1000}));
    EXPECT_NE(scan.signature, workspace_signature(ws, {}));
}

TEST(SkipRules, PublicHelpers) {
    test::TempDir t;
    write_file(t / "env" / "pyvenv.cfg", "");
    EXPECT_TRUE(should_skip_dir("env", t / "env", {}));
    EXPECT_TRUE(should_skip_dir(".x", t / ".x", {}));
    // The name argument decides, not the last part of the path, which is "y" here and does not
    // exist.
    EXPECT_TRUE(should_skip_dir("Tools.framework", t / "y", {}));
    EXPECT_TRUE(should_skip_dir("ARCHIVE", t / "y", {"archive"}));
    // Excluded names must match as a whole; a common beginning is not enough.
    EXPECT_FALSE(should_skip_dir("archived", t / "y", {"archive"}));
    // Built-in names are matched with their case, unlike the caller's exclusions: "build" is
    // skipped but "Build" is not.
    EXPECT_FALSE(should_skip_dir("Build", t / "y", {}));
    EXPECT_FALSE(should_skip_dir("", t / "y", {}));
    EXPECT_TRUE(is_markdown_file("a/notes.MD"));
    EXPECT_TRUE(is_markdown_file("x.markdown"));
    EXPECT_FALSE(is_markdown_file(".md"));
    EXPECT_FALSE(is_markdown_file("md"));
    EXPECT_FALSE(is_markdown_file("x.md.bak"));
    EXPECT_FALSE(is_markdown_file("x."));
}

}  // namespace
}  // namespace bw
