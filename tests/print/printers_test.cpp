/*
 * Tests the printer list in layers: printers_from_lpstat turns text into printers, run_lpstat runs
 * a program and collects its output, and start_printer_listing does the work in the background.
 * Its reply enters the PrinterListState when take_printer_list_reply is called, so tests poll
 * until loading is false before they read the result. The lower layers get literal text and fake
 * scripts, while the PrivateCups tests start a real cupsd in a temporary folder and direct clients
 * to it through CUPS_SERVER.
 */
#include "print/printers.h"

#include <signal.h>

#include <thread>

#include <gtest/gtest.h>

#include "platform/process.h"
#include "support/fake_programs.h"

namespace bw {
namespace {

using namespace std::chrono_literals;

// No reply yet and a failed listing both come out as an empty list, so a test that expects an
// empty list has to check the result itself first.
std::vector<Printer> listed(const PrinterListState& state) {
    return state.result && *state.result ? **state.result : std::vector<Printer>{};
}

void wait_for_listing(PrinterListState& state) {
    ASSERT_TRUE(test::eventually([&] {
        take_printer_list_reply(state);
        return !state.loading;
    }, 20s));
}

TEST(PrinterList, ReadsNamesAndTheDefaultFromLpstat) {
    struct Case {
        // The output of lpstat -e, one name a line, and of lpstat -d, which names the default.
        std::string e, d;
        std::vector<Printer> printers;
    };
    // The default comes first and the rest is sorted without regard to case. Names with a blank
    // inside are dropped, as are repeats and names over 255 bytes: of the 256 and 255 byte names
    // just the second stays. A default that is not among the names, or a line without the colon,
    // marks no printer.
    const Case cases[] = {
        {"Office_Laser\n  Home Printer  \nZebra\n", "system default destination: Zebra\n",
         {{"Zebra", true}, {"Office_Laser", false}}},
        {"beta\nAlpha\nalpha\n", "no system default destination\n", {{"Alpha", false}, {"alpha", false}, {"beta", false}}},
        {"Alpha\nAlpha\nb\n", "", {{"Alpha", false}, {"b", false}}},
        {"Ünïcode\nzeta\n", "", {{"zeta", false}, {"Ünïcode", false}}},  // lower-cased bytes: "ü" sorts after "z"
        {"Office\n", "system default destination: My Printer\n", {{"Office", false}}},
        {"Office\n", "system default destination Office\n", {{"Office", false}}},
        {"  \n" + std::string(256, 'x') + "\n" + std::string(255, 'y') + "\n", "", {{std::string(255, 'y'), false}}},
        {"", "", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(printers_from_lpstat(c.e, c.d), c.printers) << c.e;
}

TEST(PrinterList, RunsLpstatWithTheCLocaleAndReadsWhileItRuns) {
    test::FakePrograms fake;
    // The script prints the two locale variables it was started with. The C locale matters because
    // the parser looks for the English words "system default destination:".
    auto env = fake.add("env", "printf '%s %s' \"$LC_ALL\" \"$LANG\"");
    EXPECT_EQ(run_lpstat(env, "-e"), "C C");
    // 300000 bytes are more than a Linux pipe holds by default, so the script blocks unless its
    // output is read while it runs. The result is cut at 262144 bytes, which is 256 KiB.
    auto chatty = fake.add("chatty", "head -c 300000 /dev/zero | tr '\\0' a; echo");
    auto big = run_lpstat(chatty, "-e", 20s);
    ASSERT_TRUE(big) << big.error();  // a full pipe must not end as a time-out
    EXPECT_EQ(big->size(), 262144u);
    // Output that is not UTF-8, from a program that also fails, counts as an empty answer and not
    // as an error.
    auto binary = fake.add("binary", "printf 'a\\377\\n'; exit 1");
    EXPECT_EQ(run_lpstat(binary, "-e"), "");
    auto hangs = fake.add("hangs", "sleep 30");
    EXPECT_EQ(run_lpstat(hangs, "-e", 300ms).error(), "lpstat timed out");
}

TEST(PrinterList, TheListingReportsThroughTheState) {
    test::FakePrograms fake;
    fake.add("lpstat", "touch \"$OUT/ran-$1\"; case \"$1\" in -e) printf 'b\\na\\n';; -d) echo 'system default destination: b';; esac");
    PrinterListState state;
    int repaints = 0;
    start_printer_listing(state, [&] { ++repaints; }, {fake.folders()});
    // The second call finds loading set and starts nothing, which is why the repaint count below
    // is 1.
    start_printer_listing(state, [&] { ++repaints; }, {fake.folders()});  // one listing at a time
    EXPECT_TRUE(state.loading);
    wait_for_listing(state);
    EXPECT_EQ(listed(state), (std::vector<Printer>{{"b", true}, {"a", false}}));
    EXPECT_FALSE(state.receiver);
    EXPECT_EQ(repaints, 1);

    test::FakePrograms none;
    // The folder holds no lpstat, so this listing must fail, and it also shows that the repaint
    // callback may be left out.
    start_printer_listing(state, nullptr, {none.folders()});
    EXPECT_EQ(listed(state).size(), 2u);  // the old list stays until the reply
    wait_for_listing(state);
    ASSERT_TRUE(state.result);
    EXPECT_EQ(state.result->error(), "lpstat (CUPS) not found");
}

// A private CUPS daemon with its own configuration and socket; the machine's
// own CUPS is never touched.
class PrivateCups : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists("/usr/sbin/cupsd") || !std::filesystem::exists("/usr/sbin/lpadmin") ||
            !std::filesystem::exists(SETPRIV))
            GTEST_SKIP() << "cups-daemon is not installed";
        socket_ = dir_.path() / "cups.sock";
        auto child = start_cupsd(dir_.path());
        ASSERT_TRUE(child) << child.error();
        pid_ = child->pid;
        ASSERT_TRUE(test::eventually([&] { return std::filesystem::exists(socket_); }, 20s));
        setenv("CUPS_SERVER", socket_.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("CUPS_SERVER");
        // After a skipped or failed start pid_ is still -1, and kill with -1 would signal every
        // process the user may reach.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            // Waiting collects the child and makes sure the daemon has ended before its folder is
            // removed along with the fixture.
            wait_child(pid_);
        }
    }

    static constexpr const char* SETPRIV = "/usr/bin/setpriv";

    // Starts cupsd in the foreground on a configuration in `d`. The daemon
    // gets SIGTERM when the thread that started it ends, so a test that
    // crashes or is killed by its time-out leaves no daemon behind.
    static std::expected<Child, std::string> start_cupsd(const std::filesystem::path& d) {
        for (auto sub : {"spool", "cache", "state", "log", "tmp"}) std::filesystem::create_directory(d / sub);
        test::write_file(d / "cupsd.conf", "Listen " + (d / "cups.sock").string() +
                                               "\nLogLevel warn\nWebInterface No\nBrowsing No\n"
                                               "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                               "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
                                               "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                                               "</Policy>\n");
        // FileDevice Yes permits queues with a file: address, which the test needs for printers
        // that write to /dev/null.
        test::write_file(d / "cups-files.conf", "ServerRoot " + d.string() + "\nRequestRoot " + (d / "spool").string() +
                                                    "\nCacheDir " + (d / "cache").string() + "\nStateDir " +
                                                    (d / "state").string() + "\nTempDir " + (d / "tmp").string() +
                                                    "\nErrorLog " + (d / "log/error_log").string() +
                                                    "\nAccessLog " + (d / "log/access_log").string() +
                                                    "\nPageLog " + (d / "log/page_log").string() + "\nFileDevice Yes\n");
        SpawnOptions o;
        // setpriv sets the death signal and then becomes cupsd, and -f keeps cupsd in the
        // foreground, so the returned process id is the daemon's own.
        o.argv = {SETPRIV, "--pdeathsig", "TERM", "/usr/sbin/cupsd", "-f", "-c", (d / "cupsd.conf").string(),
                  "-s", (d / "cups-files.conf").string()};
        return spawn_process(o);
    }

    void lpadmin(std::vector<std::string> args) {
        SpawnOptions o;
        // The socket is named outright, so the queues are created in the private daemon.
        o.argv = {"/usr/sbin/lpadmin", "-h", socket_.string()};
        o.argv.insert(o.argv.end(), args.begin(), args.end());
        auto run = run_captured(o, 4096, std::chrono::seconds(30));
        ASSERT_TRUE(run && run->status.success());
    }

    test::TempDir dir_{"bw-cups"};
    std::filesystem::path socket_;
    pid_t pid_ = -1;
};

TEST_F(PrivateCups, TheDaemonDoesNotOutliveItsStarter) {
    test::TempDir other{"bw-cups"};
    std::expected<Child, std::string> child = std::unexpected(std::string("not started"));
    // The thread serves as the starter and ends once the socket exists, so the signal meets a
    // running daemon. The result is read after the join, so it needs no lock.
    std::thread([&] {
        child = start_cupsd(other.path());
        if (child) test::eventually([&] { return std::filesystem::exists(other.path() / "cups.sock"); }, 20s);
    }).join();
    ASSERT_TRUE(child) << child.error();
    // A successful try also collects the child; only a daemon that is still running has to be
    // killed and waited for.
    bool ended = test::eventually([&] { return try_wait_child(child->pid).has_value(); }, 20s);
    if (!ended) {
        ::kill(child->pid, SIGKILL);
        wait_child(child->pid);
    }
    EXPECT_TRUE(ended);
}

TEST_F(PrivateCups, ListsTheQueuesWithTheDefaultFirst) {
    PrinterListState state;
    start_printer_listing(state, nullptr);
    wait_for_listing(state);
    // A daemon without queues must give a successful empty list, so success is checked before
    // emptiness.
    ASSERT_TRUE(state.result && *state.result) << (state.result ? state.result->error() : "");
    EXPECT_TRUE(listed(state).empty());

    lpadmin({"-p", "Office_Laser", "-E", "-v", "file:///dev/null"});
    lpadmin({"-p", "Zebra", "-E", "-v", "file:///dev/null"});
    // By name Office_Laser would come before Zebra; making Zebra the default has to put it in
    // front.
    lpadmin({"-d", "Zebra"});
    start_printer_listing(state, nullptr);
    wait_for_listing(state);
    EXPECT_EQ(listed(state), (std::vector<Printer>{{"Zebra", true}, {"Office_Laser", false}}));
}

}  // namespace
}  // namespace bw
