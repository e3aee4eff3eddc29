// Reading, saving and creating note files; names from titles; folder copies.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "i18n/unicode.h"
#include "storage/front_matter.h"
#include "storage/note_file.h"
#include "support/temp_dir.h"

namespace bw {
namespace {

namespace fs = std::filesystem;
using test::file_mode;
using test::list_names;
using test::read_file;
using test::write_file;

std::string tmp_suffix() { return ".tmp" + std::to_string(::getpid()); }

TEST(ReadNote, SizeLimitBoundary) {
    test::TempDir ws;
    std::string exact(MAX_NOTE_BYTES, 'a');
    write_file(ws / "exact.md", exact);
    auto n = read_note(ws.path(), ws / "exact.md");
    ASSERT_TRUE(n);
    EXPECT_EQ(n->body.size(), MAX_NOTE_BYTES);
    EXPECT_FALSE(n->read_only);
    EXPECT_EQ(n->size, MAX_NOTE_BYTES);

    // One byte more; the cut falls inside a three-byte character.
    std::string over(MAX_NOTE_BYTES - 1, 'a');
    over += "あ";
    write_file(ws / "over.md", over);
    auto big = read_note(ws.path(), ws / "over.md");
    ASSERT_TRUE(big);
    EXPECT_TRUE(big->read_only);
    EXPECT_EQ(big->size, MAX_NOTE_BYTES + 2);
    std::string expected = std::string(MAX_NOTE_BYTES - 1, 'a') + "\xEF\xBF\xBD" + std::string(LARGE_FILE_NOTICE);
    EXPECT_EQ(big->body, expected);
    EXPECT_EQ(LARGE_FILE_NOTICE.size(), 97u);
}

TEST(ReadNote, CutNoteIsNeverWrittenBack) {
    test::TempDir ws;
    std::string over = "---\ntitle: Big\n---\n" + std::string(MAX_NOTE_BYTES, 'x');
    write_file(ws / "big.md", over);
    auto note = read_note(ws.path(), ws / "big.md");
    ASSERT_TRUE(note);
    ASSERT_TRUE(note->read_only);
    EXPECT_FALSE(check_note_writable(*note));
    note->front_matter.color = NoteColor::Coral;  // a colour change goes through the same save
    auto r = write_note(*note, note->body);
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().find("4 MiB"), std::string::npos);
    EXPECT_EQ(read_file(ws / "big.md"), over);
    EXPECT_EQ(list_names(ws.path()), std::vector<std::string>{"big.md"});
}

// Bytes that are not UTF-8 (a Latin-1 "café") are shown with U+FFFD, and
// writing that text back would destroy them: every write is refused until
// the user converts the note.
TEST(ReadNote, InvalidUtf8NoteIsReadOnlyAndItsBytesStay) {
    test::TempDir ws;
    const std::string latin1 = "---\ntitle: Menu\n---\ncaf\xE9 cr\xE8me\n";
    write_file(ws / "menu.md", latin1);
    auto note = read_note(ws.path(), ws / "menu.md");
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->invalid_utf8);
    EXPECT_TRUE(note->read_only);
    EXPECT_EQ(note->body, "caf\xEF\xBF\xBD cr\xEF\xBF\xBD" "me\n");
    note->front_matter.pinned = true;  // a pin goes through the same save
    auto r = write_note(*note, note->body);
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().find("UTF-8"), std::string::npos) << r.error();
    EXPECT_EQ(read_file(ws / "menu.md"), latin1);

    // Valid text, and a file cut at the size limit inside a character, are
    // no such case (the cut note has its own, permanent, read-only reason).
    write_file(ws / "ok.md", "café\n");
    EXPECT_FALSE(read_note(ws.path(), ws / "ok.md")->invalid_utf8);
    write_file(ws / "big.md", std::string(MAX_NOTE_BYTES - 1, 'a') + "あ");
    auto big = read_note(ws.path(), ws / "big.md");
    EXPECT_FALSE(big->invalid_utf8);
    EXPECT_TRUE(big->read_only);
}

TEST(ReadNote, FieldsOfANote) {
    test::TempDir ws;
    write_file(ws / "Sub" / "Ünï.md", "---\ntitle: İstanbul\npinned: true\n---\nBody TEXT\xFF");
    auto n = read_note(ws.path(), ws / "Sub" / "Ünï.md");
    ASSERT_TRUE(n);
    EXPECT_EQ(n->rel_path, "Sub/Ünï.md");
    EXPECT_EQ(n->rel_path_lower, "sub/ünï.md");
    EXPECT_EQ(n->title, "İstanbul");
    EXPECT_EQ(n->title_lower, "i\xCC\x87stanbul");
    EXPECT_EQ(n->body, "Body TEXT\xEF\xBF\xBD");
    EXPECT_EQ(lower_body_text(*n), "body text\xEF\xBF\xBD");
    EXPECT_TRUE(n->body_folds_ascii && n->body_lower.empty()) << "no lower-case copy is kept for A-Z alone";
    EXPECT_TRUE(n->front_matter.pinned);
    EXPECT_TRUE(n->modified.has_value());
    EXPECT_EQ(n->size, fs::file_size(ws / "Sub" / "Ünï.md"));

    // Invalid bytes in the block or the body are replaced wherever they are.
    struct Case {
        std::string text;
        std::string title;
        std::string body;
        std::string body_lower;
    } cases[] = {
        {"---\ntitle: A\xFF\n---\nBODY", "A\xEF\xBF\xBD", "BODY", "body"},
        {"---\n# c\xC3\ntitle: Ok\n---\nΣ\xFFΣ", "Ok", "Σ\xEF\xBF\xBDΣ", "σ\xEF\xBF\xBDσ"},
        {"---\ntitle: Ünï\n---\nSTRASSE ẞ", "Ünï", "STRASSE ẞ", "strasse ß"},
    };
    for (const auto& c : cases) {
        write_file(ws / "case.md", c.text);
        auto r = read_note(ws.path(), ws / "case.md");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->title, c.title) << c.text;
        EXPECT_EQ(r->body, c.body) << c.text;
        EXPECT_EQ(lower_body_text(*r), c.body_lower) << c.text;
    }
}

TEST(ReadNote, NonRegularFilesFailAtOnce) {
    test::TempDir ws;
    fs::create_directories(ws / "folder.md");
    write_file(ws / "file.md", "x");
    ASSERT_EQ(::mkfifo((ws / "pipe.md").c_str(), 0600), 0);
    auto dir = read_note(ws.path(), ws / "folder.md");
    ASSERT_FALSE(dir);
    EXPECT_NE(dir.error().find("os error 21"), std::string::npos);  // EISDIR
    auto below_file = read_note(ws.path(), ws / "file.md" / "x.md");
    ASSERT_FALSE(below_file);
    EXPECT_NE(below_file.error().find("os error 20"), std::string::npos);  // ENOTDIR
    EXPECT_FALSE(read_note(ws.path(), ws / "pipe.md"));  // returns instead of waiting for a writer
    EXPECT_FALSE(read_note(ws.path(), ws / "missing.md"));
}

TEST(AtomicWrite, ReplacesThroughTemporaryFile) {
    test::TempDir ws;
    // A name without extension goes through "README.md.tmp{pid}" and keeps its name.
    write_file(ws / "README", "old");
    ASSERT_TRUE(atomic_write_note(ws / "README", "new"));
    EXPECT_EQ(read_file(ws / "README"), "new");
    EXPECT_EQ(list_names(ws.path()), std::vector<std::string>{"README"});

    // The permission bits of the replaced file are kept.
    write_file(ws / "private.md", "old");
    fs::permissions(ws / "private.md", fs::perms(0600));
    ASSERT_TRUE(atomic_write_note(ws / "private.md", "new"));
    EXPECT_EQ(file_mode(ws / "private.md"), 0600u);

    // Missing folders are created.
    ASSERT_TRUE(atomic_write_note(ws / "a" / "b" / "new.md", "text"));
    EXPECT_EQ(read_file(ws / "a" / "b" / "new.md"), "text");
}

TEST(AtomicWrite, LinksAreReplacedNotFollowed) {
    test::TempDir ws;
    write_file(ws / "real.md", "pointee");
    fs::create_symlink(ws / "real.md", ws / "link.md");
    ASSERT_TRUE(atomic_write_note(ws / "link.md", "new"));
    EXPECT_FALSE(fs::is_symlink(ws / "link.md"));
    EXPECT_EQ(read_file(ws / "link.md"), "new");
    EXPECT_EQ(read_file(ws / "real.md"), "pointee");

    // A link planted at the temporary name is not written through.
    write_file(ws / "victim.txt", "keep");
    fs::create_symlink(ws / "victim.txt", ws / ("plan.md" + tmp_suffix()));
    ASSERT_TRUE(atomic_write_note(ws / "plan.md", "plan"));
    EXPECT_EQ(read_file(ws / "victim.txt"), "keep");
    EXPECT_EQ(read_file(ws / "plan.md"), "plan");
}

// A process id that no longer runs: a child that has exited and been reaped.
pid_t dead_pid() {
    pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return pid;
}

// Saves killed mid-way leave "{name}.tmp{pid}" behind, and a later run has
// another pid. The next save of that note removes them when their process
// is gone; a live process's file, other notes' files and links stay.
TEST(AtomicWrite, RemovesStaleTemporaryFilesOfDeadProcessesOnly) {
    test::TempDir ws;
    const std::string dead = std::to_string(dead_pid());
    const std::string live = std::to_string(::getppid());
    write_file(ws / "plan.md", "old\n");
    write_file(ws / ("plan.md.tmp" + dead), "private copy\n");
    write_file(ws / ("plan.md.tmp" + live), "in progress elsewhere\n");
    write_file(ws / ("other.md.tmp" + dead), "another note's\n");
    write_file(ws / ("plan.md.tmp" + dead + "x"), "not our naming\n");
    write_file(ws / "secret.txt", "elsewhere\n");
    fs::create_symlink(ws / "secret.txt", ws / ("plan.md.tmp1" + dead));
    // A note without extension saves through "{name}.md.tmp{pid}".
    write_file(ws / "README", "readme\n");
    write_file(ws / ("README.md.tmp" + dead), "readme copy\n");

    ASSERT_TRUE(atomic_write_note(ws / "plan.md", "new\n"));
    ASSERT_TRUE(atomic_write_note(ws / "README", "readme 2\n"));
    std::vector<std::string> kept = {"README", "other.md.tmp" + dead, "plan.md", "plan.md.tmp" + live,
                                     "plan.md.tmp" + dead + "x", "plan.md.tmp1" + dead, "secret.txt"};
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(list_names(ws.path()), kept);
    EXPECT_EQ(read_file(ws / "secret.txt"), "elsewhere\n");
}

TEST(AtomicWrite, FailedRenameRemovesTemporaryAndKeepsTarget) {
    test::TempDir ws;
    write_file(ws / "taken.md" / "inside.txt", "keep");  // a folder where the note should go
    auto r = atomic_write_note(ws / "taken.md", "text");
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().find("os error"), std::string::npos);
    EXPECT_EQ(list_names(ws.path()), std::vector<std::string>{"taken.md"});
    EXPECT_EQ(read_file(ws / "taken.md" / "inside.txt"), "keep");
}

TEST(WriteNote, StampsAndFieldsAfterSave) {
    test::TempDir ws;
    write_file(ws / "n.md", "# Old\n");
    auto note = read_note(ws.path(), ws / "n.md");
    ASSERT_TRUE(note);
    ASSERT_TRUE(write_note(*note, "# New Title\nBody"));
    ASSERT_TRUE(note->front_matter.created);
    ASSERT_TRUE(note->front_matter.updated);
    EXPECT_EQ(note->title, "New Title");
    EXPECT_EQ(note->title_lower, "new title");
    EXPECT_EQ(lower_body_text(*note), "# new title\nbody");
    std::string text = read_file(ws / "n.md");
    EXPECT_EQ(note->size, text.size());
    EXPECT_EQ(text, serialize_note(note->front_matter, "# New Title\nBody"));

    // An existing "created" stays.
    note->front_matter.created = "2001-01-01 00:00:00";
    ASSERT_TRUE(write_note(*note, "x"));
    EXPECT_EQ(note->front_matter.created, "2001-01-01 00:00:00");
}

// Whether every line of `text` ends with CRLF (and no CR is doubled).
bool all_crlf(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
    return text.find("\r\r") == std::string_view::npos && text.ends_with("\r\n");
}

// The line ends of the file decide those of the save, through every path
// that writes a read note back (a save, a colour set on disk).
TEST(WriteNote, KeepsTheFilesLineEnds) {
    test::TempDir ws;
    const std::string crlf = "---\r\ntitle: Win\r\ncreated: 2001-01-01 00:00:00\r\n---\r\n\r\nAlpha\r\nBeta\r\n";
    write_file(ws / "win.md", crlf);
    auto note = read_note(ws.path(), ws / "win.md");
    ASSERT_TRUE(note);
    EXPECT_EQ(note->body, "Alpha\r\nBeta\r\n");
    ASSERT_TRUE(write_note(*note, "Typed\n" + note->body + "more"));
    std::string text = read_file(ws / "win.md");
    EXPECT_TRUE(all_crlf(text)) << text;
    EXPECT_TRUE(text.ends_with("\r\n---\r\n\r\nTyped\r\nAlpha\r\nBeta\r\nmore\r\n")) << text;
    EXPECT_EQ(note->size, text.size());

    // Read back and saved again with the colour changed: still CRLF, no line added.
    auto again = read_note(ws.path(), ws / "win.md");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->body, "Typed\r\nAlpha\r\nBeta\r\nmore\r\n");
    again->front_matter.color = NoteColor::Mint;
    ASSERT_TRUE(write_note(*again, again->body));
    std::string second = read_file(ws / "win.md");
    EXPECT_TRUE(all_crlf(second)) << second;
    EXPECT_TRUE(second.ends_with("\r\n---\r\n\r\nTyped\r\nAlpha\r\nBeta\r\nmore\r\n")) << second;

    write_file(ws / "unix.md", "---\ntitle: Unix\n---\n\nAlpha\n");
    auto lf = read_note(ws.path(), ws / "unix.md");
    ASSERT_TRUE(lf);
    ASSERT_TRUE(write_note(*lf, "Typed\nAlpha\n"));
    std::string unix_text = read_file(ws / "unix.md");
    EXPECT_EQ(unix_text.find('\r'), std::string::npos) << unix_text;
    EXPECT_TRUE(unix_text.ends_with("\n---\n\nTyped\nAlpha\n")) << unix_text;
}

TEST(WriteNote, FailureKeepsBodyTitleAndSize) {
    test::TempDir ws;
    write_file(ws / "n.md", "# Kept\nold");
    auto note = read_note(ws.path(), ws / "n.md");
    ASSERT_TRUE(note);
    fs::remove(ws / "n.md");
    fs::create_directories(ws / "n.md" / "blocker");  // the rename will fail
    ASSERT_FALSE(write_note(*note, "# Changed\nnew"));
    EXPECT_EQ(note->body, "# Kept\nold");
    EXPECT_EQ(note->title, "Kept");
    EXPECT_EQ(note->size, 10u);
    EXPECT_TRUE(note->front_matter.updated);  // the stamps of the attempt stay
}

// A file whose permission bits deny writing (the user's chmod 444) is read
// read-only and never replaced, also as root, who could write it: a note
// read before the change is refused at its save, the file keeping its bytes
// and inode. Write bits for the group or others only don't count for the
// file's owner.
TEST(ReadNote, FileWithoutWritePermissionIsReadOnlyAndKept) {
    struct Case {
        mode_t mode;
        bool read_only;
    };
    const Case cases[] = {{0644, false}, {0600, false}, {0444, true}, {0400, true}, {0466, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::oct << c.mode);
        test::TempDir ws;
        const std::string text = "---\ntitle: Plan\n---\nthe plan\n";
        write_file(ws / "plan.md", text);
        auto before = read_note(ws.path(), ws / "plan.md");  // read while writable
        ASSERT_TRUE(before);
        EXPECT_FALSE(before->read_only);
        ASSERT_EQ(::chmod((ws / "plan.md").c_str(), c.mode), 0);
        struct stat st {};
        ASSERT_EQ(::stat((ws / "plan.md").c_str(), &st), 0);

        auto note = read_note(ws.path(), ws / "plan.md");
        ASSERT_TRUE(note);
        EXPECT_EQ(note->read_only, c.read_only);
        EXPECT_EQ(bool(check_note_writable(*note)), !c.read_only);

        auto written = write_note(*before, "changed\n");
        EXPECT_EQ(bool(written), !c.read_only);
        if (c.read_only) {
            EXPECT_EQ(written.error(), "This file is set to read-only");
            EXPECT_EQ(read_file(ws / "plan.md"), text);
            struct stat after {};
            ASSERT_EQ(::stat((ws / "plan.md").c_str(), &after), 0);
            EXPECT_EQ(after.st_ino, st.st_ino);
            EXPECT_EQ(list_names(ws.path()), std::vector<std::string>{"plan.md"});  // no temporary file left
        }
    }
}

TEST(CreateNote, NamesAndDefaults) {
    test::TempDir ws;
    auto p = create_note_file(ws / "new" / "folder", "  ");
    ASSERT_TRUE(p);
    EXPECT_EQ(*p, ws / "new" / "folder" / "Untitled note.md");
    auto note = read_note(ws.path(), *p);
    ASSERT_TRUE(note);
    EXPECT_EQ(note->front_matter.title, "Untitled note");
    EXPECT_EQ(note->body, "# Untitled note\n\n");
    EXPECT_TRUE(note->front_matter.created);
    EXPECT_EQ(note->front_matter.created, note->front_matter.updated);

    auto second = create_note_file(ws / "new" / "folder", " Untitled note ", std::string_view(""));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->filename(), "Untitled note-2.md");
    auto empty_body = read_note(ws.path(), *second);
    ASSERT_TRUE(empty_body);
    EXPECT_EQ(empty_body->body, "");
}

TEST(UniqueNotePath, CountsPastTakenNames) {
    test::TempDir ws;
    write_file(ws / "Plan.md", "");
    write_file(ws / "Plan-2.md", "");
    EXPECT_EQ(unique_note_path(ws.path(), "Plan"), ws / "Plan-3.md");
    EXPECT_EQ(unique_note_path(ws.path(), "plan"), ws / "plan.md");  // case-sensitive file system
    EXPECT_EQ(unique_note_path(ws.path(), "Plan", ws / "Plan.md"), ws / "Plan.md");  // its own name is free
    fs::create_symlink(ws / "nowhere.md", ws / "Dangling.md");
    EXPECT_EQ(unique_note_path(ws.path(), "Dangling"), ws / "Dangling.md");
}

TEST(UniqueNotePath, LastFallbackIsCheckedToo) {
    test::TempDir ws;
    write_file(ws / "P.md", "");
    for (int n = 2; n <= 9999; ++n) write_file(ws / ("P-" + std::to_string(n) + ".md"), "");
    std::string pid = std::to_string(::getpid());
    fs::path pid_name = ws / ("P-" + pid + ".md");
    if (!fs::exists(pid_name)) {  // a process id above 9999 is not among the numbered names
        EXPECT_EQ(unique_note_path(ws.path(), "P"), pid_name);
        write_file(pid_name, "");
    }
    EXPECT_EQ(unique_note_path(ws.path(), "P"), ws / ("P-" + pid + "-2.md"));
}

TEST(TitleToFileStem, Cases) {
    struct Case {
        std::string title;
        std::string stem;
    } cases[] = {
        {"a/b:c?", "a-b-c-"},
        {"  ..hello..  ", "hello"},
        {"...", "Untitled"},
        {"", "Untitled"},
        {"con", "_con"},
        {"Com1.txt", "_Com1.txt"},
        {"COM10", "COM10"},
        {"console", "console"},
        {"lpt²", "_lpt²"},
        {"AUX .md", "_AUX .md"},
        {"conin$", "_conin$"},
        {"a\tb", "a b"},
        {std::string("nul\0x", 5), "nul-x"},
        {"<>|*\"\\", "------"},
        {"日本語のタイトル", "日本語のタイトル"},
        {"v1.2.", "v1.2"},
        {std::string(100, 'a'), std::string(80, 'a')},
        {" . x . ", "x"},
        // Leading dots with spaces between would leave a dot file the scan
        // skips: the new note would vanish.
        {". .hidden", "hidden"},
        {" . . x", "x"},
        {". . .", "Untitled"},
        {"x. .", "x"},
    };
    for (const auto& c : cases) EXPECT_EQ(title_to_file_stem(c.title), c.stem) << c.title;
}

// Bidirectional controls in a title would make a file name show a false
// extension ("…‮fdp.exe" reads as "…exe.pdf"); names drop them.
TEST(TitleToFileStem, BidirectionalControlsAreDropped) {
    struct Case {
        std::string title;
        std::string stem;
    } cases[] = {
        {"Hostile \u202Efdp.exe", "Hostile fdp.exe"},
        {"\u202Aa\u202Bb\u202Cc\u202Dd", "abcd"},
        {"\u2066x\u2067y\u2068z\u2069", "xyz"},
        {"\u202E", "Untitled"},
        {"\u202E con", "_con"},
        // Direction marks, zero-width characters and the Arabic letter mark
        // are not drawn either: a name without them looks the same.
        {"a\u200Fb\u200Ec\u061Cd", "abcd"},
        {"\u200Bx\u200Cy\u200Dz", "xyz"},
        {"\u200F\u200E\u061C", "Untitled"},
        {"\u200Fcon", "_con"},
        {"עברית\u200F", "עברית"},
        {"a\u2060b\uFEFFc", "a\u2060b\uFEFFc"},
    };
    for (const auto& c : cases) EXPECT_EQ(title_to_file_stem(c.title), c.stem) << c.title;
}

// DEL, the C1 controls (next line among them) and the line and paragraph
// separators show as nothing or break the line a name is listed on: names
// drop them as they drop the direction controls. The other C0 controls
// become spaces, as the tab always has.
TEST(TitleToFileStem, ControlsAndSeparatorsAreDropped) {
    struct Case {
        std::string title;
        std::string stem;
    } cases[] = {
        {"a\x7f" "b", "ab"},
        {"a\u0080b\u009Fc", "abc"},
        {"line\u0085next", "linenext"},
        {"x\u2028y\u2029z", "xyz"},
        {"\u2028\x7f\u0085", "Untitled"},
        {"\u0085con", "_con"},
        {"tab\there", "tab here"},
        {"bell\x07", "bell"},
        {"é\u00A0ü", "é\u00A0ü"},  // a no-break space and Latin-1 letters stay
    };
    for (const auto& c : cases) EXPECT_EQ(title_to_file_stem(c.title), c.stem) << c.title;
}

// A moved note keeps its name byte for byte, one from an older system that
// is not UTF-8 included, and its own extension; a taken name is numbered.
TEST(UniqueMovedPath, KeepsTheNamesBytes) {
    test::TempDir ws;
    write_file(ws / "lat\xe9-taken.md", "");
    write_file(ws / "plan.markdown", "");
    struct Case {
        std::string name;
        std::string target;
    } cases[] = {
        {"lat\xe9.md", "lat\xe9.md"},
        {"lat\xe9-taken.md", "lat\xe9-taken-2.md"},
        {"plan.markdown", "plan-2.markdown"},
        {"a:b?.md", "a:b?.md"},
        {"README", "README"},
        {"Hostile \u202Efdp.md", "Hostile \u202Efdp.md"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(unique_moved_path(ws.path(), ws.path() / "elsewhere" / c.name), ws / c.target) << c.name;
}

// New notes, renames and folders all take their names from the title through
// the same stem, so none keeps an invisible mark.
TEST(TitleToFileStem, NewNotesAndRenamesDropInvisibleMarks) {
    test::TempDir ws;
    for (std::string_view mark : {"\u200F", "\u200E", "\u061C", "\u202E", "\u2067", "\u200B"}) {
        std::string title = std::string("Plan") + std::string(mark) + " B";
        auto created = create_note_file(ws.path(), title);
        ASSERT_TRUE(created.has_value()) << title;
        EXPECT_EQ(created->filename().string(), "Plan B.md") << title;
        EXPECT_EQ(unique_note_path(ws.path(), title, *created).filename().string(), "Plan B.md") << title;
        std::filesystem::remove(*created);
    }
}

TEST(TitleToFileStem, LongNamesFitTheFileSystem) {
    test::TempDir ws;
    std::string emoji;
    for (int i = 0; i < 90; ++i) emoji += "😀";
    std::string kanji;
    for (int i = 0; i < 90; ++i) kanji += "漢";
    for (const auto& title : {emoji, kanji}) {
        std::string stem = title_to_file_stem(title);
        EXPECT_LE(stem.size(), STEM_MAX_BYTES);
        EXPECT_LE(text::char_count(stem), STEM_MAX_CHARS);
        EXPECT_TRUE(text::is_valid_utf8(stem));
        // Several notes of the same title: the numbered names and their
        // temporary files must all be creatable.
        for (int i = 0; i < 11; ++i) ASSERT_TRUE(create_note_file(ws.path(), title)) << i;
    }
    EXPECT_EQ(title_to_file_stem(kanji), kanji.substr(0, 66 * 3));
    EXPECT_EQ(title_to_file_stem(emoji), emoji.substr(0, 50 * 4));
}

TEST(CopyDir, CopiesTreeWithoutFollowingLinks) {
    test::TempDir t;
    write_file(t / "src" / "a.md", "A");
    write_file(t / "src" / "sub" / "b.md", "B");
    fs::permissions(t / "src" / "a.md", fs::perms(0640));
    write_file(t / "outside" / "secret.md", "S");
    fs::create_directory_symlink(t / "outside", t / "src" / "dirlink");
    fs::create_symlink(t / "outside" / "secret.md", t / "src" / "filelink.md");
    ASSERT_EQ(::mkfifo((t / "src" / "pipe").c_str(), 0600), 0);

    ASSERT_TRUE(copy_dir_recursive(t / "src", t / "dst" / "deep"));
    fs::path d = t / "dst" / "deep";
    EXPECT_EQ(read_file(d / "a.md"), "A");
    EXPECT_EQ(file_mode(d / "a.md"), 0640u);
    EXPECT_EQ(read_file(d / "sub" / "b.md"), "B");
    EXPECT_TRUE(fs::is_symlink(d / "dirlink"));
    EXPECT_EQ(fs::read_symlink(d / "dirlink"), t / "outside");
    EXPECT_TRUE(fs::is_symlink(d / "filelink.md"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(d / "pipe")));
    EXPECT_EQ(list_names(t / "outside"), std::vector<std::string>{"secret.md"});
}

TEST(CopyDir, RefusesToCopyIntoItself) {
    test::TempDir t;
    write_file(t / "src" / "a.md", "A");
    EXPECT_FALSE(copy_dir_recursive(t / "src", t / "src" / "inner"));
    EXPECT_FALSE(copy_dir_recursive(t / "src", t / "src"));
    EXPECT_FALSE(copy_dir_recursive(t / "src" / ".", t / "src" / "x" / ".." / "y"));
    EXPECT_EQ(list_names(t / "src"), std::vector<std::string>{"a.md"});
    EXPECT_TRUE(copy_dir_recursive(t / "src", t / "srcx"));  // a sibling with a longer name is fine
}

TEST(CopyDir, MissingSourceFails) {
    test::TempDir t;
    EXPECT_FALSE(copy_dir_recursive(t / "missing", t / "dst"));
}

}  // namespace
}  // namespace bw
