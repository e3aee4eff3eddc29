// The real window; needs a display (Xvfb in `make test`).
#include "app/runner.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <GLFW/glfw3.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"
#include "misc/cpp/imgui_stdlib.h"
#include "support/ui_harness.h"

#ifdef BW_HAVE_X11
#include <GLFW/glfw3.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// From glfw3native.h, which would also need the XRandR headers.
extern "C" Display* glfwGetX11Display(void);
extern "C" Window glfwGetX11Window(GLFWwindow* window);
#endif

namespace bw {
namespace {

TEST(WindowRunner, RunsFramesAtTheRequestedSizeAndExitsOnce) {
    int frames = 0, exits = 0;
    ImVec2 display;
    float scale = 0.0f;
    bool context_alive_at_exit = false;
    RunnerCallbacks cb;
    cb.frame = [&] {
        display = ImGui::GetIO().DisplaySize;
        scale = content_scale();
        if (++frames == 3) request_close();
    };
    cb.on_exit = [&] {
        ++exits;
        context_alive_at_exit = ImGui::GetCurrentContext() != nullptr;
    };
    auto result = run_window(WindowOptions{}, std::move(cb));
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(exits, 1);
    EXPECT_TRUE(context_alive_at_exit);
    // Sizes are points: on X11 the window is scaled to the screen's content scale.
    EXPECT_GT(scale, 0.0f);
    EXPECT_FLOAT_EQ(display.x, 1380.0f * scale);
    EXPECT_FLOAT_EQ(display.y, 900.0f * scale);

    // After the run, requests from anywhere are harmless no-ops.
    request_repaint();
    request_repaint_after(std::chrono::milliseconds(5));
    std::thread([] { request_repaint(); }).join();
    EXPECT_FLOAT_EQ(content_scale(), 1.0f);
}

TEST(WindowRunner, HooksRunInOrderAndAFontChangeIsUploaded) {
    std::vector<std::string> log;
    bool japanese_glyph = false;
    RunnerCallbacks cb;
    cb.before_frame = [&] {
        log.push_back(GImGui->WithinFrameScope ? "before_frame inside a frame" : "before_frame");
        if (log.size() == 4) {  // second frame: swap the fonts between frames
            ImGuiIO& io = ImGui::GetIO();
            io.Fonts->Clear();
            test::add_test_fonts(io.Fonts, 18.0f);
        }
    };
    cb.frame = [&] {
        log.push_back("frame");
        ImGui::Begin("Fonts");
        ImGui::TextUnformatted("日本語");
        ImGui::End();
        japanese_glyph = ImGui::GetFont()->FindGlyphNoFallback(U'語') != nullptr;
        if (log.size() >= 5) request_close();
    };
    cb.after_render = [&] { log.push_back("after_render"); };
    auto result = run_window(WindowOptions{}, std::move(cb));
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(log, (std::vector<std::string>{"before_frame", "frame", "after_render", "before_frame", "frame",
                                             "after_render"}));
    EXPECT_TRUE(japanese_glyph);
}

// Another thread asks for a frame while the loop has nothing to do.
TEST(WindowRunner, RepaintRequestFromAnotherThreadWakesTheLoop) {
    std::mutex mutex;
    std::condition_variable cv;
    int frames = 0;
    int frame_at_request = -1;
    std::thread worker;
    RunnerCallbacks cb;
    cb.frame = [&] {
        std::lock_guard lock(mutex);
        ++frames;
        if (frame_at_request >= 0 && frames > frame_at_request) request_close();
        cv.notify_all();
        if (frames == 1) {
            worker = std::thread([&] {
                std::unique_lock lock(mutex);
                cv.wait(lock, [&] { return frames >= 3; });  // past the start-up frames
                frame_at_request = frames;
                lock.unlock();
                request_repaint();
            });
        }
    };
    auto result = run_window(WindowOptions{}, std::move(cb));
    worker.join();
    ASSERT_TRUE(result) << result.error();
    EXPECT_GT(frames, frame_at_request);
}

TEST(WindowRunner, DelayedRepaintWakesTheIdleLoop) {
    int frames = 0, delayed_frames = 0;
    bool asked = false;
    RunnerCallbacks cb;
    cb.frame = [&] {
        ++frames;
        if (asked) {
            ++delayed_frames;
            request_close();
        } else if (frames == 3) {
            request_repaint_after(std::chrono::milliseconds(30));
            asked = true;
        }
    };
    auto result = run_window(WindowOptions{}, std::move(cb));
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(delayed_frames, 1);
}

// A child that fits its contents is drawn at their new size without input
// when they grow: one repaint adds lines, and the loop itself draws the
// frame that sizes the child to them.
TEST(WindowRunner, AChildFittingItsContentsSettlesWithoutInput) {
    std::mutex mutex;
    std::condition_variable cv;
    int frames = 0, grown_at = -1;
    float child_h = 0, content_h = 0;
    bool settled = false;
    RunnerCallbacks cb;
    cb.frame = [&] {
        std::lock_guard lock(mutex);
        ++frames;
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(400, 400));
        ImGui::Begin("host", nullptr, ImGuiWindowFlags_NoDecoration);
        ImGui::BeginChild("fits", ImVec2(300, 0), ImGuiChildFlags_AutoResizeY);
        const int lines = grown_at >= 0 ? 8 : 1;
        for (int i = 0; i < lines; ++i) ImGui::TextUnformatted("line");
        content_h = lines * ImGui::GetTextLineHeight();
        child_h = ImGui::GetWindowHeight();
        ImGui::EndChild();
        ImGui::End();
        if (frames == 3 && grown_at < 0) {
            grown_at = frames;
            request_repaint_after(std::chrono::milliseconds(20));
        }
        if (grown_at >= 0 && frames > grown_at && child_h >= content_h) {
            settled = true;
            request_close();
        }
        cv.notify_all();
    };
    // Without the settling frame the loop sleeps; the watchdog then closes it.
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (!cv.wait_for(lock, std::chrono::seconds(20), [&] { return settled; })) request_close();
    });
    auto result = run_window(WindowOptions{}, std::move(cb));
    {
        std::lock_guard lock(mutex);
        settled = true;
    }
    cv.notify_all();
    watchdog.join();
    ASSERT_TRUE(result) << result.error();
    EXPECT_GE(child_h, content_h) << "frames: " << frames;
}

// A child whose contents grow past its height gets its scroll bar in the
// frame after, and one whose contents shrink back into it loses it: that
// frame (which lays the contents out again at the new width) is drawn by
// the loop itself, not by the next key.
TEST(WindowRunner, AChildGettingOrLosingItsScrollBarSettlesWithoutInput) {
    struct Case {
        const char* name;
        int lines_before, lines_after;
    };
    for (const Case c : {Case{"contents grow past the child", 2, 60}, Case{"contents shrink into the child", 60, 2}}) {
        SCOPED_TRACE(c.name);
        std::mutex mutex;
        std::condition_variable cv;
        int frames = 0, changed_at = -1;
        bool scroll_bar = false, needs_scroll_bar = false, settled = false;
        RunnerCallbacks cb;
        cb.frame = [&] {
            std::lock_guard lock(mutex);
            ++frames;
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(400, 400));
            ImGui::Begin("host", nullptr, ImGuiWindowFlags_NoDecoration);
            ImGui::BeginChild("scrolls", ImVec2(300, 200));
            const int lines = changed_at >= 0 ? c.lines_after : c.lines_before;
            for (int i = 0; i < lines; ++i) ImGui::TextUnformatted("line");
            scroll_bar = ImGui::GetCurrentWindow()->ScrollbarY;
            needs_scroll_bar = lines * ImGui::GetTextLineHeightWithSpacing() > 200.0f;
            ImGui::EndChild();
            ImGui::End();
            if (frames == 3 && changed_at < 0) {
                changed_at = frames;
                request_repaint_after(std::chrono::milliseconds(20));
            }
            if (changed_at >= 0 && frames > changed_at && scroll_bar == needs_scroll_bar) {
                settled = true;
                request_close();
            }
            cv.notify_all();
        };
        // Without the settling frame the loop sleeps; the watchdog then closes it.
        std::thread watchdog([&] {
            std::unique_lock lock(mutex);
            if (!cv.wait_for(lock, std::chrono::seconds(20), [&] { return settled; })) request_close();
        });
        auto result = run_window(WindowOptions{}, std::move(cb));
        bool was_settled = false;
        {
            std::lock_guard lock(mutex);
            was_settled = settled;
            settled = true;
        }
        cv.notify_all();
        watchdog.join();
        ASSERT_TRUE(result) << result.error();
        EXPECT_TRUE(was_settled) << "the scroll bar was never brought up to date; frames: " << frames;
        EXPECT_EQ(scroll_bar, needs_scroll_bar);
    }
}

// Keys, characters and clicks still queued; pointer moves and focus changes
// need no frame once the window closes.
int actions_left_in_queue() {
    int left = 0;
    for (const ImGuiInputEvent& e : ImGui::GetCurrentContext()->InputEventsQueue)
        if (e.Type == ImGuiInputEventType_Key || e.Type == ImGuiInputEventType_Text ||
            e.Type == ImGuiInputEventType_MouseButton)
            ++left;
    return left;
}

// ImGui hands a key's presses to frames one at a time. Presses still queued
// when the window is told to close reach frames before the exit callback,
// whichever way the close comes. While the window has focus, GLFW's backend
// queues the pointer position every frame, behind the keys; ImGui leaves such
// a move for the frame after a key change, so one may stay queued at exit.
TEST(WindowRunner, KeysQueuedAtCloseReachFramesBeforeTheExitCallback) {
    constexpr int PRESSES = 40;
    struct Case {
        bool by_signal;
        bool pointer_moves;  // as when the window has the focus
    };
    for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        SCOPED_TRACE(std::string(c.by_signal ? "SIGTERM" : "request_close") +
                     (c.pointer_moves ? ", pointer moves between the keys" : ""));
        int frames = 0, presses = 0, presses_at_exit = -1, actions_at_exit = -1;
        RunnerCallbacks cb;
        cb.frame = [&] {
            if (ImGui::IsKeyPressed(ImGuiKey_A, false)) ++presses;
            if (++frames != 3) return;
            for (int i = 0; i < PRESSES; ++i) {
                ImGui::GetIO().AddKeyEvent(ImGuiKey_A, true);
                if (c.pointer_moves) ImGui::GetIO().AddMousePosEvent(float(10 + i), 10.0f);
                ImGui::GetIO().AddKeyEvent(ImGuiKey_A, false);
                if (c.pointer_moves) ImGui::GetIO().AddMousePosEvent(float(10 + i), 20.0f);
            }
            if (c.by_signal)
                kill(getpid(), SIGTERM);
            else
                request_close();
        };
        cb.on_exit = [&] {
            presses_at_exit = presses;
            actions_at_exit = actions_left_in_queue();
        };
        auto result = run_window(WindowOptions{}, std::move(cb));
        ASSERT_TRUE(result) << result.error();
        EXPECT_EQ(presses_at_exit, PRESSES);
        EXPECT_EQ(actions_at_exit, 0);
    }
}

// A long burst typed right before a close, on a busy machine where each
// frame at close takes a few milliseconds: every character still reaches a
// frame before the exit callback (ImGui takes one change of a key per frame,
// so this is about a thousand frames).
TEST(WindowRunner, ALongBurstQueuedAtCloseReachesFramesOnABusyMachine) {
    using namespace std::chrono;
    constexpr int CHARACTERS = 500;
    int frames = 0, typed = 0, typed_at_exit = -1;
    bool closing = false;
    RunnerCallbacks cb;
    cb.frame = [&] {
        typed += ImGui::GetIO().InputQueueCharacters.Size;
        if (++frames == 3) {
            for (int i = 0; i < CHARACTERS; ++i) {
                ImGui::GetIO().AddKeyEvent(ImGuiKey_A, true);
                ImGui::GetIO().AddInputCharacter('a');
                ImGui::GetIO().AddKeyEvent(ImGuiKey_A, false);
            }
            closing = true;
            request_close();
        }
        if (!closing) return;
        const auto until = steady_clock::now() + milliseconds(6);
        while (steady_clock::now() < until) {
        }
    };
    cb.on_exit = [&] { typed_at_exit = typed; };
    auto result = run_window(WindowOptions{}, std::move(cb));
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(typed_at_exit, CHARACTERS) << frames << " frames";
}

// A key and a modifier change that reach the window together (a quick hand
// lets Ctrl go right after N; keys queued behind a slow frame): the key is
// seen with the modifiers held when it went down.
TEST(WindowRunner, AKeyIsSeenWithTheModifiersHeldWhenItWentDown) {
    struct Event {
        ImGuiKey key;
        bool down;
    };
    constexpr Event CTRL_DOWN[] = {{ImGuiMod_Ctrl, true}, {ImGuiKey_LeftCtrl, true}};
    constexpr Event CTRL_UP[] = {{ImGuiMod_Ctrl, false}, {ImGuiKey_LeftCtrl, false}};
    constexpr Event N_DOWN{ImGuiKey_N, true}, N_UP{ImGuiKey_N, false};
    // Ctrl down in a frame of its own: ImGui ends a frame's input where a key
    // changes a second time (F13 here).
    const std::vector<Event> CTRL_HELD = {CTRL_DOWN[0], CTRL_DOWN[1], {ImGuiKey_F13, true}, {ImGuiKey_F13, false}};
    struct Case {
        const char* name;
        bool ctrl_held_before;
        std::vector<Event> events;
        int ctrl_n, plain_n;
    };
    const Case cases[] = {
        {"Ctrl let go right after N", true, {N_DOWN, CTRL_UP[0], CTRL_UP[1], N_UP}, 1, 0},
        {"Ctrl pressed right after N", false, {N_DOWN, CTRL_DOWN[0], CTRL_DOWN[1], N_UP, CTRL_UP[0], CTRL_UP[1]}, 0, 1},
        {"Ctrl let go after N", true, {N_DOWN, N_UP, CTRL_UP[0], CTRL_UP[1]}, 1, 0},
    };
    for (const Case& c : cases) {
        int frames = 0, queued_at = -1, ctrl_n = 0, plain_n = 0;
        RunnerCallbacks cb;
        cb.frame = [&] {
            ImGuiIO& io = ImGui::GetIO();
            ++frames;
            if (ImGui::IsKeyPressed(ImGuiKey_N, false)) ++(io.KeyCtrl ? ctrl_n : plain_n);
            if (frames == 3) {
                // All in one go, as they reach the window behind a slow frame.
                if (c.ctrl_held_before)
                    for (const Event& e : CTRL_HELD) io.AddKeyEvent(e.key, e.down);
                for (const Event& e : c.events) io.AddKeyEvent(e.key, e.down);
                queued_at = frames;
            }
            if (queued_at > 0 && GImGui->InputEventsQueue.Size == 0 && frames > queued_at + 2) request_close();
            else request_repaint();
        };
        auto result = run_window(WindowOptions{}, std::move(cb));
        ASSERT_TRUE(result) << result.error();
        EXPECT_EQ(ctrl_n, c.ctrl_n) << c.name;
        EXPECT_EQ(plain_n, c.plain_n) << c.name;
    }
}

// A frame that leaves the queue alone while a focus change settles does not
// count as time the key was held: a shortcut pressed once acts once, however
// long the frame that carried it out took.
TEST(WindowRunner, AKeyHeldBackDuringAFocusChangeDoesNotRepeat) {
    int frames = 0, queued_at = -1, presses = 0;
    bool hold_next = false;
    RunnerCallbacks cb;
    cb.frame = [&] {
        ++frames;
        // Any real gap between two frames is longer than this.
        ImGui::GetIO().KeyRepeatDelay = 1e-4f;
        if (ImGui::IsKeyPressed(ImGuiKey_N, true)) {
            ++presses;
            hold_next = true;  // as a new note's editor asks for the keyboard
        }
        if (frames == 3) {
            for (bool down : {true, false}) {
                ImGui::GetIO().AddKeyEvent(ImGuiMod_Ctrl, down);
                ImGui::GetIO().AddKeyEvent(ImGuiKey_N, down);
            }
            queued_at = frames;
        }
        if (queued_at > 0 && GImGui->InputEventsQueue.Size == 0 && frames > queued_at + 3) request_close();
        else request_repaint();
    };
    cb.hold_input = [&] { return std::exchange(hold_next, false); };
    auto result = run_window(WindowOptions{}, std::move(cb));
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(presses, 1);
}

// Characters typed in the same instant as a keyboard-focus request go to the
// field it focuses: the frame that carries out the request takes no input.
TEST(WindowRunner, KeysTypedWithAFocusRequestReachTheFocusedField) {
    std::string field;
    int frames = 0, asked_at = -1;
    RunnerCallbacks cb;
    cb.frame = [&] {
        ++frames;
        ImGui::SetNextWindowPos({0, 0});
        ImGui::Begin("field window");
        if (frames == 3) {
            ImGui::SetKeyboardFocusHere();
            for (char c : std::string("harbor")) ImGui::GetIO().AddInputCharacter(c);
            asked_at = frames;
        }
        ImGui::InputText("##field", &field);
        ImGui::End();
        // Frames enough for any settling; lost characters never come back.
        if (field == "harbor" || (asked_at > 0 && frames > asked_at + 20))
            request_close();
        else if (asked_at > 0)
            request_repaint();
    };
    auto result = run_window(WindowOptions{}, std::move(cb));
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(field, "harbor");
}

// A frame at close that keeps finding input (here it queues a key itself,
// and is slow) cannot hold the exit for long.
TEST(WindowRunner, TheFramesAtCloseEndWithinSeconds) {
    using namespace std::chrono;
    int frames = 0;
    bool closing = false;
    steady_clock::time_point closed_at, exited_at;
    RunnerCallbacks cb;
    cb.frame = [&] {
        ++frames;
        if (frames == 3) {
            closing = true;
            closed_at = steady_clock::now();
            request_close();
        }
        if (!closing) return;
        ImGui::GetIO().AddKeyEvent(ImGuiKey_A, !ImGui::IsKeyDown(ImGuiKey_A));
        // A frame that takes long to draw.
        const auto until = steady_clock::now() + milliseconds(10);
        while (steady_clock::now() < until) {
        }
    };
    cb.on_exit = [&] { exited_at = steady_clock::now(); };
    auto result = run_window(WindowOptions{}, std::move(cb));
    ASSERT_TRUE(result) << result.error();
    // 20000 such frames would take over three minutes.
    EXPECT_LT(duration_cast<seconds>(exited_at - closed_at).count(), 30) << frames << " frames";
}

TEST(WindowRunner, CloseSignalsEndTheLoopThroughTheExitCallback) {
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
        struct sigaction before = {};
        sigaction(sig, nullptr, &before);
        int frames = 0, exits = 0;
        std::thread sender;
        RunnerCallbacks cb;
        cb.frame = [&] {
            if (++frames == 2) sender = std::thread([sig] { kill(getpid(), sig); });
        };
        cb.on_exit = [&] { ++exits; };
        auto result = run_window(WindowOptions{}, std::move(cb));
        if (sender.joinable()) sender.join();
        ASSERT_TRUE(result) << result.error();
        EXPECT_EQ(exits, 1) << strsignal(sig);
        struct sigaction after = {};
        sigaction(sig, nullptr, &after);
        EXPECT_EQ(after.sa_handler, before.sa_handler) << strsignal(sig) << ": handler not restored";
    }
}

// Logging out sends SIGHUP and SIGTERM close together, and another may come
// while the exit callback saves: the callback still runs once, and a stale
// close request does not shut the next window.
TEST(WindowRunner, RepeatedCloseSignalsRunTheExitCallbackOnce) {
    int frames = 0, exits = 0;
    RunnerCallbacks cb;
    cb.frame = [&] {
        // raise() runs the handler before it returns, so no signal can still
        // be pending when the runner restores the previous handlers.
        if (++frames == 2) {
            raise(SIGHUP);
            raise(SIGTERM);
        }
    };
    cb.on_exit = [&] {
        ++exits;
        raise(SIGINT);
    };
    auto result = run_window(WindowOptions{}, std::move(cb));
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(exits, 1);

    int next_frames = 0, next_exits = 0;
    RunnerCallbacks next;
    next.frame = [&] {
        if (++next_frames == 3) request_close();
    };
    next.on_exit = [&] { ++next_exits; };
    result = run_window(WindowOptions{}, std::move(next));
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(next_frames, 3);
    EXPECT_EQ(next_exits, 1);
}

// Workers keep asking for frames while the window closes and after it has
// gone; none of those requests may reach GLFW once it is shut down.
TEST(WindowRunner, RepaintRequestsRacingShutdownNeverReachAStoppedGlfw) {
    static std::atomic<int> glfw_not_initialised{0};
    glfw_not_initialised = 0;
    GLFWerrorfun previous = glfwSetErrorCallback([](int code, const char*) {
        if (code == GLFW_NOT_INITIALIZED) ++glfw_not_initialised;
    });
    std::atomic<bool> run_over{false};
    std::atomic<int> requests_during_run{0};
    constexpr int REQUESTS_AFTER = 2000;
    std::vector<std::thread> workers;
    int frames = 0;
    RunnerCallbacks cb;
    cb.frame = [&] {
        if (++frames == 1) {
            for (int w = 0; w < 2; ++w)
                workers.emplace_back([&, w] {
                    for (int after = 0, i = 0; after < REQUESTS_AFTER; ++i) {
                        bool over = run_over.load();
                        // Each of worker 1's requests is due before all earlier
                        // ones, so each one tries to wake the loop.
                        if (w == 0)
                            request_repaint();
                        else
                            request_repaint_after(-std::chrono::seconds(i));
                        if (over)
                            ++after;
                        else
                            ++requests_during_run;
                    }
                });
        }
        // Close once the workers' requests are arriving in numbers and have
        // woken the loop at least once (under load they can pass 500 before
        // the first frame has even returned).
        if (frames > 1 && requests_during_run.load() > 500) request_close();
    };
    auto result = run_window(WindowOptions{}, std::move(cb));
    run_over = true;
    for (auto& w : workers) w.join();
    glfwSetErrorCallback(previous);
    ASSERT_TRUE(result) << result.error();
    EXPECT_GT(frames, 1);
    EXPECT_EQ(glfw_not_initialised.load(), 0);
}

#ifdef BW_HAVE_X11
TEST(WindowRunner, WindowCarriesTitleClassAndMinimumSize) {
    std::string title, res_name, res_class;
    int min_w = 0, min_h = 0;
    float scale = 1.0f;
    RunnerCallbacks cb;
    cb.frame = [&] {
        GLFWwindow* window = glfwGetCurrentContext();
        Display* display = glfwGetX11Display();
        Window xw = glfwGetX11Window(window);
        scale = content_scale();
        char* name = nullptr;
        if (XFetchName(display, xw, &name) && name) {
            title = name;
            XFree(name);
        }
        XClassHint hint = {};
        if (XGetClassHint(display, xw, &hint)) {
            res_name = hint.res_name ? hint.res_name : "";
            res_class = hint.res_class ? hint.res_class : "";
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
        XSizeHints* hints = XAllocSizeHints();
        long supplied = 0;
        if (XGetWMNormalHints(display, xw, hints, &supplied) && (hints->flags & PMinSize)) {
            min_w = hints->min_width;
            min_h = hints->min_height;
        }
        XFree(hints);
        request_close();
    };
    auto result = run_window(WindowOptions{}, std::move(cb));
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(title, "BrindleWick");
    EXPECT_EQ(res_name, "brindlewick");
    EXPECT_EQ(res_class, "brindlewick");
    EXPECT_EQ(min_w, int(880 * scale));
    EXPECT_EQ(min_h, int(560 * scale));
}
#endif

}  // namespace
}  // namespace bw
