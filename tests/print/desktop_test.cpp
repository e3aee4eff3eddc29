/*
 * Runs the calls that hand work to the desktop against small shell scripts in place of the
 * system's tools, and checks from the files those scripts write which tool ran and with what
 * arguments. A started tool may still be running when the call returns, so its file is waited for
 * with test::eventually. Printer settings are opened directly and also through a channel that
 * brings failures back; exported files are opened or revealed only after their path passes a
 * check.
 */
#include "print/desktop.h"

#include <gtest/gtest.h>

#include "print/printer_settings.h"
#include "support/fake_programs.h"

namespace bw {
namespace {

using T = PrinterSettingsTarget;

TEST(PrinterSettings, EachScreenOpensItsToolOrSaysWhyNot) {
    test::FakePrograms fake;
    // Writes the program's own name and its arguments, each followed by a space, hence the
    // trailing space in the expected strings. The final rename makes "ran" appear complete, so the
    // wait below cannot read it half written.
    const std::string record = "printf '%s ' \"$(basename \"$0\")\" \"$@\" > \"$OUT/ran.tmp\"; mv \"$OUT/ran.tmp\" \"$OUT/ran\"";
    fake.add("gnome-control-center", record);
    fake.add("kcmshell5", record);
    fake.add("systemsettings", record);
    fake.add("xdg-open", record);
    struct Case {
        T target;
        std::string ran;    // what the fake saw
        std::string error;  // or the failure
    };
    const Case cases[] = {
        {T::GnomeSettings, "gnome-control-center printers ", ""},
        {T::KdeSettings, "kcmshell5 kcm_printer_manager ", ""},
        {T::CupsAdminPage, "xdg-open http://localhost:631/admin ", ""},
        {T::PrinterConfigApp, "", "system-config-printer not found"},
        {T::InstalledDrivers, "", "Windows only"},
        {T::WindowsSettings, "", "Windows only"},
        {T::MacPrintersAndScanners, "", "macOS only"},
    };
    for (const auto& c : cases) {
        // A file left by the case before would end the wait at once and be compared with the wrong
        // command.
        std::filesystem::remove(fake.file("ran"));
        auto r = open_printer_settings_now(c.target, fake.folders());
        EXPECT_EQ(r ? std::string() : r.error(), c.error);
        if (!c.ran.empty()) {
            ASSERT_TRUE(test::eventually([&] { return std::filesystem::exists(fake.file("ran")); }));
            EXPECT_EQ(test::read_file(fake.file("ran")), c.ran);
        }
    }
    test::FakePrograms none;
    EXPECT_EQ(open_printer_settings_now(T::KdeSettings, none.folders()).error(), "KDE printer settings not found");
    EXPECT_EQ(open_printer_settings_now(T::GnomeSettings, none.folders()).error(), "gnome-control-center not found");
}

TEST(PrinterSettings, FailuresArriveOnePerFrameAndSuccessIsSilent) {
    test::FakePrograms fake;
    fake.add("gnome-control-center", "touch \"$OUT/ran\"");
    auto [tx, rx] = make_channel<std::string>();
    request_printer_settings(tx, T::InstalledDrivers, fake.folders());
    request_printer_settings(tx, T::KdeSettings, fake.folders());
    request_printer_settings(tx, T::GnomeSettings, fake.folders());
    std::vector<std::string> shown;
    // Each poll takes at most one reply, as a frame would. The wait ends once both failures are in
    // and the GNOME tool has run.
    ASSERT_TRUE(test::eventually([&] {
        if (auto status = take_printer_action_reply(rx)) shown.push_back(*status);
        return shown.size() == 2 && std::filesystem::exists(fake.file("ran"));
    }));
    // Sorted because the test does not depend on which failure arrives first.
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<std::string>{"Couldn't open the OS window: KDE printer settings not found",
                                               "Couldn't open the OS window: Windows only"}));
    EXPECT_EQ(take_printer_action_reply(rx), std::nullopt);
}

TEST(ExportedFiles, OnlyExistingExportsReachTheDesktop) {
    test::TempDir dir;
    test::write_file(dir / "X.HTM", "<p>");
    test::write_file(dir / "x.txt", "");
    test::write_file(dir / ".pdf", "");
    std::filesystem::create_directory(dir / "folder.pdf");
    EXPECT_TRUE(check_exported_file(dir / "X.HTM"));
    // Refused in turn: a path that is not absolute, an extension that is no export format, a
    // folder, a name that is nothing but an extension, and a file that does not exist.
    for (auto bad : {std::filesystem::path("relative/x.html"), dir / "x.txt", dir / "folder.pdf", dir / ".pdf",
                     dir / "missing.pdf"})
        EXPECT_EQ(check_exported_file(bad).error(), "not an exported file") << bad;

    test::FakePrograms fake;
    fake.add("xdg-open", "printf '%s' \"$1\" > \"$OUT/opened.tmp\"; mv \"$OUT/opened.tmp\" \"$OUT/opened\"");
    // With gdbus failing, revealing falls back to xdg-open on the containing folder, so the second
    // run records the folder and not the file.
    fake.add("gdbus", "exit 1");
    EXPECT_EQ(open_exported_file(dir / "X.HTM", fake.folders()), std::nullopt);
    ASSERT_TRUE(test::eventually([&] { return std::filesystem::exists(fake.file("opened")); }));
    EXPECT_EQ(test::read_file(fake.file("opened")), (dir / "X.HTM").string());
    std::filesystem::remove(fake.file("opened"));
    EXPECT_EQ(reveal_exported_file(dir / "X.HTM", fake.folders()), std::nullopt);
    ASSERT_TRUE(test::eventually([&] { return std::filesystem::exists(fake.file("opened")); }));
    EXPECT_EQ(test::read_file(fake.file("opened")), dir.path().string());

    std::filesystem::remove(dir / "X.HTM");
    // The path is checked on each call: a file accepted a moment ago is refused once it is
    // deleted.
    EXPECT_EQ(reveal_exported_file(dir / "X.HTM", fake.folders()), "Couldn't open the OS window: not an exported file");
    test::write_file(dir / "Y.pdf", "%PDF-");
    test::FakePrograms none;
    EXPECT_EQ(open_exported_file(dir / "Y.pdf", none.folders()), "Couldn't open the OS window: xdg-open not found");
}

}  // namespace
}  // namespace bw
