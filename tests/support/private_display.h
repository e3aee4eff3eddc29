#pragma once
// An X server of the test's own (Xvfb on a free display number), for tests
// that change what the whole display shows every client, or that end the
// server under a program. Killed and reaped when it goes out of scope.
//
//   PrivateDisplay display;
//   ASSERT_EQ(display.start(), "");   // display.name is ":N"
//   …DISPLAY=display.name…
//   display.kill();                    // the connection is lost for every client
#include <csignal>
#include <string>

#include "platform/process.h"
#include "platform/programs.h"

namespace bw::test {

struct PrivateDisplay {
    pid_t pid = -1;
    std::string name;

    PrivateDisplay() = default;
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;
    ~PrivateDisplay() { kill(); }

    // What went wrong, empty once the server accepts connections.
    std::string start() {
        auto xvfb = find_program("Xvfb", system_program_folders());
        if (!xvfb) return "Xvfb is not installed";
        // The server picks a free display number and writes it to its output
        // once it listens.
        SpawnOptions o;
        o.argv = {xvfb->string(), "-displayfd", "1", "-screen", "0", "1600x1000x24", "-nolisten", "tcp"};
        o.out = StdStream::Pipe;
        auto child = spawn_process(o);
        if (!child) return "Xvfb did not start: " + child.error();
        pid = child->pid;
        std::string number;
        char c = 0;
        while (read_some(child->out.get(), &c, 1).value_or(0) == 1 && c != '\n') number += c;
        if (number.empty()) return "Xvfb named no display";
        name = ":" + number;
        return {};
    }

    void kill() {
        if (pid <= 0) return;
        signal_process(pid, SIGKILL);
        wait_child(pid);
        pid = -1;
    }
};

}  // namespace bw::test
