#include "app/runner.h"

#include "app/click_timing.h"
#include "app/repaint_schedule.h"

#include <GLFW/glfw3.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>

#include "imgui.h"
#include "imgui_impl_glfw.h"
#include "imgui_impl_opengl3.h"
#include "imgui_internal.h"
#include "platform/memory.h"
#include "platform/x11/button_times.h"
#include "platform/x11/display.h"

namespace bw {
namespace {

// Process-wide and never destroyed: worker threads may still ask for a
// repaint while static destructors run at exit.
struct RunnerShared {
    std::mutex wake_mutex;  // held around glfwPostEmptyEvent and while shutting GLFW down
    bool alive = false;     // GLFW initialised and the loop running
    RepaintSchedule schedule;
    std::atomic<bool> close_requested{false};
    std::atomic<bool> atlas_changed{false};
    std::atomic<float> scale{1.0f};
    std::atomic<GLFWwindow*> window{nullptr};
    std::atomic<std::thread::id> gui_thread{};
    ClickTimer clicks;  // GUI thread only
    GLFWmousebuttonfun backend_mouse_button = nullptr;
};

RunnerShared& shared() {
    static RunnerShared* s = new RunnerShared;
    return *s;
}

// Each button event is stamped as it arrives, with the server's time where
// the display gives one, so a double-click is timed by its clicks and not by
// the frames that take them.
void on_mouse_button(GLFWwindow* window, int button, int action, int mods) {
    RunnerShared& s = shared();
    ImGuiContext& g = *ImGui::GetCurrentContext();
    const ImU32 next_event = g.InputEventsNextEventId;
    if (s.backend_mouse_button) s.backend_mouse_button(window, button, action, mods);
    const ClickStamp stamp{glfwGetTime(), action == GLFW_PRESS ? take_press_time(button) : std::nullopt};
    // ImGui queues nothing for a button it already has in that state.
    if (g.InputEventsNextEventId != next_event) stamp_queued_button_event(s.clicks, g, stamp);
}

void wake_loop() {
    RunnerShared& s = shared();
    std::lock_guard lock(s.wake_mutex);
    if (s.alive) glfwPostEmptyEvent();
}

// ---- signals --------------------------------------------------------------
// The handler only writes a byte into a pipe; a watcher thread turns it into
// a close request, because nothing in GLFW may be called from a handler.

constexpr int CLOSE_SIGNALS[] = {SIGTERM, SIGHUP, SIGINT};
// The pipe's write end while handlers are installed, else -1. Lock-free
// atomics are safe to use in a handler.
std::atomic<int> g_signal_fd{-1};
// Handlers between reading g_signal_fd and finishing their write: the pipe is
// closed only when none is, so a late handler never writes into an unrelated
// file that reused the descriptor number.
std::atomic<int> g_handlers_running{0};

extern "C" void on_close_signal(int) {
    int saved = errno;
    g_handlers_running.fetch_add(1);
    if (int fd = g_signal_fd.load(); fd >= 0) {
        char byte = 1;
        ssize_t ignored = write(fd, &byte, 1);
        (void)ignored;
    }
    g_handlers_running.fetch_sub(1);
    errno = saved;
}

struct SignalWatch {
    struct sigaction previous[std::size(CLOSE_SIGNALS)] = {};
    std::thread watcher;
    int pipe_fds[2] = {-1, -1};
    bool installed = false;

    // Without a pipe or a watcher thread the loop runs without signal
    // handling: the signals keep their previous effect.
    void install() {
        if (pipe2(pipe_fds, O_CLOEXEC) != 0) return;
        // A full pipe already holds a close request: the handler must not block.
        fcntl(pipe_fds[1], F_SETFL, O_NONBLOCK);
        try {
            watcher = std::thread([read_fd = pipe_fds[0]] {
                for (;;) {
                    char byte = 0;
                    ssize_t n = read(read_fd, &byte, 1);
                    if (n < 0 && errno == EINTR) continue;
                    if (n <= 0) return;  // end of file: remove() closed the write end
                    shared().close_requested = true;
                    wake_loop();
                }
            });
        } catch (const std::system_error&) {
            close(pipe_fds[0]);
            close(pipe_fds[1]);
            return;
        }
        g_signal_fd = pipe_fds[1];
        struct sigaction action = {};
        action.sa_handler = on_close_signal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (std::size_t i = 0; i < std::size(CLOSE_SIGNALS); ++i) sigaction(CLOSE_SIGNALS[i], &action, &previous[i]);
        installed = true;
    }

    void remove() {
        if (!installed) return;
        for (std::size_t i = 0; i < std::size(CLOSE_SIGNALS); ++i) sigaction(CLOSE_SIGNALS[i], &previous[i], nullptr);
        g_signal_fd = -1;
        // A handler that read the descriptor before it was cleared finishes
        // one non-blocking write.
        while (g_handlers_running.load() != 0) std::this_thread::yield();
        // Closing the write end ends the watcher after it has read what is
        // left, however full the pipe is.
        close(pipe_fds[1]);
        watcher.join();
        close(pipe_fds[0]);
        pipe_fds[0] = pipe_fds[1] = -1;
        installed = false;
    }
};

// ---- window ---------------------------------------------------------------

std::string glfw_error_text(const char* what) {
    const char* description = nullptr;
    glfwGetError(&description);
    std::string text = what;
    if (description) {
        text += ": ";
        text += description;
    }
    return text;
}

struct GlAttempt {
    int major, minor;
    bool core;
    const char* glsl;
};
// A 3.0 context runs "#version 130" shaders on every GL 3 driver; the 3.3
// core profile is the fallback for drivers that only offer core contexts.
constexpr GlAttempt GL_ATTEMPTS[] = {{3, 0, false, "#version 130"}, {3, 3, true, "#version 330 core"}};

GLFWwindow* create_window(const WindowOptions& o, const char** glsl) {
    for (const GlAttempt& gl : GL_ATTEMPTS) {
        glfwDefaultWindowHints();
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, gl.major);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, gl.minor);
        if (gl.core) {
            glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
            glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
        }
        glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);  // sizes are points
        glfwWindowHintString(GLFW_X11_CLASS_NAME, o.app_id.c_str());
        glfwWindowHintString(GLFW_X11_INSTANCE_NAME, o.app_id.c_str());
#ifdef GLFW_WAYLAND_APP_ID
        glfwWindowHintString(GLFW_WAYLAND_APP_ID, o.app_id.c_str());
#endif
        GLFWwindow* w = glfwCreateWindow(int(o.width), int(o.height), o.title.c_str(), nullptr, nullptr);
        if (w) {
            *glsl = gl.glsl;
            return w;
        }
    }
    return nullptr;
}

float window_scale(GLFWwindow* w) {
    float x = 1.0f, y = 1.0f;
    glfwGetWindowContentScale(w, &x, &y);
    return x > 0.0f ? x : 1.0f;
}

// The atlas as a texture of its own: one byte a pixel, drawn as white with
// that coverage, where the driver can swizzle (GL 3.3, or the extension);
// else the RGBA form the backend would upload. A software renderer keeps its
// own copy of every texture, so the one-channel form is a quarter of it.
GLuint g_font_texture = 0;

bool can_swizzle() {
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    if (major > 3 || (major == 3 && minor >= 3)) return true;
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    auto get_stringi = reinterpret_cast<const GLubyte* (*)(GLenum, GLuint)>(glfwGetProcAddress("glGetStringi"));
    if (!get_stringi) return false;
    for (GLint i = 0; i < count; ++i) {
        const char* name = reinterpret_cast<const char*>(get_stringi(GL_EXTENSIONS, GLuint(i)));
        if (name && std::string_view(name) == "GL_ARB_texture_swizzle") return true;
    }
    return false;
}

void destroy_font_texture() {
    if (g_font_texture) glDeleteTextures(1, &g_font_texture);
    g_font_texture = 0;
}

void upload_font_texture() {
    // The backend's own texture (made with its device objects) goes; the
    // shaders stay, so a rebuild compiles nothing.
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    destroy_font_texture();
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    static const bool swizzle = can_swizzle();
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    const bool one_channel = swizzle && !atlas->TexPixelsUseColors;
    if (one_channel)
        atlas->GetTexDataAsAlpha8(&pixels, &width, &height);
    else
        atlas->GetTexDataAsRGBA32(&pixels, &width, &height);

    GLint last_texture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &last_texture);
    glGenTextures(1, &g_font_texture);
    glBindTexture(GL_TEXTURE_2D, g_font_texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (one_channel) {
        static constexpr GLint WHITE_WITH_COVERAGE[] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, WHITE_WITH_COVERAGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    }
    glBindTexture(GL_TEXTURE_2D, GLuint(last_texture));
    atlas->SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(g_font_texture)));
    // The GPU holds the pixels now. ImGui would keep its 8-bit and RGBA
    // copies of the whole atlas for the program's life; the next rebuild
    // makes new ones.
    atlas->ClearTexData();
    // Building the atlas peaks far above what stays in use.
    release_free_memory();
}

// A focus change takes two frames at most (ImGui resolves a keyboard-focus
// request in the next frame); beyond that input flows again, so a request
// that never resolves cannot keep keys from the window.
constexpr int MAX_HELD_FRAMES = 4;
// Frames drawn at close to empty the input queue, and the time they may
// take. ImGui takes at least one key change per frame, so this is thousands
// of keys; a burst typed on a busy machine can take several seconds of such
// frames, so the time bound only keeps a crawling frame from holding the
// exit past what a session's shutdown waits for. A frame that keeps the
// queue from shrinking (it queues input itself) ends the drain much sooner.
constexpr int MAX_DRAIN_FRAMES = 20000;
constexpr auto MAX_DRAIN_TIME = std::chrono::seconds(30);
// Frames in a row at close that may leave the queue no shorter: the ones
// holding input back for a focus change, and one more that takes input.
constexpr int MAX_DRAIN_FRAMES_WITHOUT_PROGRESS = 2 * (MAX_HELD_FRAMES + 1);
// How often a running hover delay is looked at again.
constexpr auto HOVER_TICK = std::chrono::milliseconds(50);

struct LoopState {
    bool hold_input = false;  // the next frame leaves the input queue alone
    bool window_gone = false;  // another client destroyed the window: nothing is drawn any more
    // The connection to the display is lost: frames touch neither the
    // display nor the GPU, whose context lived on it.
    bool display_lost = false;
    int held_in_a_row = 0;
    int settling_in_a_row = 0;
};

bool input_queued() { return ImGui::GetCurrentContext()->InputEventsQueue.Size > 0; }

// Keys, characters or clicks still queued: what a user did, unlike pointer
// moves and focus changes, which need no frame once the window closes.
bool actions_queued() {
    for (const ImGuiInputEvent& e : ImGui::GetCurrentContext()->InputEventsQueue)
        if (e.Type == ImGuiInputEventType_Key || e.Type == ImGuiInputEventType_Text ||
            e.Type == ImGuiInputEventType_MouseButton)
            return true;
    return false;
}

// A keyboard-focus request or an activation made in the frame just drawn,
// which ImGui carries out in the next one.
bool imgui_focus_under_way() {
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    return (g.NavMoveSubmitted && (g.NavMoveFlags & ImGuiNavMoveFlags_FocusApi)) || g.NavNextActivateId != 0;
}

// Whether the window's size on axis 0 (x) or 1 (y) follows its contents:
// a child by its own flags, any other window when it resizes itself or is
// still fitting its first frames.
bool fits_contents(const ImGuiWindow& w, int axis) {
    if (w.Flags & ImGuiWindowFlags_ChildWindow)
        return (w.ChildFlags & (axis == 0 ? ImGuiChildFlags_AutoResizeX : ImGuiChildFlags_AutoResizeY)) != 0;
    if (w.Flags & ImGuiWindowFlags_AlwaysAutoResize) return true;
    return (axis == 0 ? w.AutoFitFramesX : w.AutoFitFramesY) > 0;
}

}  // namespace

bool imgui_settling() {
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    for (const ImGuiWindow* w : g.Windows) {
        if (!w->Active) continue;
        // A window sizing itself (a popup or tooltip's first frame is hidden).
        if (w->HiddenFramesCanSkipItems > 0 || w->HiddenFramesCannotSkipItems > 0) return true;
        if (w->ScrollTarget.x != FLT_MAX || w->ScrollTarget.y != FLT_MAX) return true;
        const bool fits_x = fits_contents(*w, 0), fits_y = fits_contents(*w, 1);
        // A window of a fixed height whose contents grew past it, or shrank
        // back into it, gets or loses its scroll bar in the next frame, and its
        // contents are laid out again at the new width then (a long note's
        // viewer measured for the first time): that frame comes now, not
        // with the next key.
        if (!(w->Flags & (ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_AlwaysVerticalScrollbar)) && !fits_y &&
            !w->Collapsed && !w->ScrollbarX) {
            const float content = w->ContentSizeExplicit.y != 0.0f
                                      ? w->ContentSizeExplicit.y
                                      : IM_TRUNC(w->DC.CursorMaxPos.y - w->DC.CursorStartPos.y);
            if ((content + w->WindowPadding.y * 2.0f > w->InnerRect.GetHeight()) != w->ScrollbarY) return true;
        }
        // A window that fits its contents takes the size they had in the
        // frame before: when they changed (a note's header filled in, a
        // dialog's text wrapped at its real width for the first time), the
        // next frame draws it at its new size. A new dialog takes two such
        // frames after its hidden first one.
        if (fits_x || fits_y) {
            const ImVec2 now(IM_TRUNC(ImMax(w->DC.CursorMaxPos.x, w->DC.IdealMaxPos.x) - w->DC.CursorStartPos.x),
                             IM_TRUNC(ImMax(w->DC.CursorMaxPos.y, w->DC.IdealMaxPos.y) - w->DC.CursorStartPos.y));
            if (fits_x && w->ContentSizeExplicit.x == 0.0f && now.x != w->ContentSizeIdeal.x) return true;
            if (fits_y && w->ContentSizeExplicit.y == 0.0f && now.y != w->ContentSizeIdeal.y) return true;
        }
    }
    return false;
}

namespace {

// A hover delay still short of the longest one a tooltip waits for: with the
// mouse at rest no event would come to finish it.
bool hover_delay_running() {
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    if (g.HoverItemDelayId == 0) return false;
    const ImGuiStyle& st = g.Style;
    const float longest = std::max(st.HoverDelayNormal, st.HoverDelayShort) + st.HoverStationaryDelay;
    return g.HoverItemDelayTimer <= longest || g.MouseStationaryTimer <= st.HoverStationaryDelay;
}

bool is_modifier(ImGuiKey key) {
    return (key & ImGuiMod_Mask_) != 0 || (key >= ImGuiKey_LeftCtrl && key <= ImGuiKey_RightSuper) ||
           (key >= ImGuiKey_ReservedForModCtrl && key <= ImGuiKey_ReservedForModSuper);
}

// How many queued events the next frame may take. ImGui takes changes of
// different keys in one frame and looks at the modifiers only as they stand
// when the frame runs: with Ctrl let go right after N (a quick hand, or keys
// that queued up behind a slow frame) the frame would see a plain N, and
// with Ctrl pressed right after N a Ctrl+N nobody typed. A modifier change
// after another key or button change waits for the next frame. So does the
// window losing the keyboard after typed characters: ImGui drops the
// characters of the frame that sees the loss (the window closed or destroyed
// right after a burst of typing).
int events_for_this_frame(const ImVector<ImGuiInputEvent>& queue) {
    bool changed = false, typed = false;
    for (int i = 0; i < queue.Size; ++i) {
        const ImGuiInputEvent& e = queue[i];
        if (e.Type == ImGuiInputEventType_Key) {
            if (!is_modifier(e.Key.Key)) changed = true;
            else if (changed) return i;
        } else if (e.Type == ImGuiInputEventType_MouseButton) {
            changed = true;
        } else if (e.Type == ImGuiInputEventType_Text) {
            typed = true;
        } else if (e.Type == ImGuiInputEventType_Focus && !e.AppFocused.Focused && typed) {
            return i;
        }
    }
    return queue.Size;
}

// The clock step of a frame that takes no input: the keys it holds back
// are still down as far as ImGui knows, and the time of such frames (one may
// follow a slow frame that made a note) must not count as a key held long
// enough to repeat.
constexpr float HELD_FRAME_STEP = 1e-5f;

// `show`: draw into the window and swap; the frames that empty the queue at
// close only hand input to the screens, which the window never shows.
void draw_one_frame(GLFWwindow* window, RunnerCallbacks& cb, LoopState& loop, bool show = true) {
    RunnerShared& s = shared();
    s.schedule.start_frame(RepaintSchedule::Clock::now());
    s.scale = window_scale(window);
    ImGuiContext& g = *ImGui::GetCurrentContext();
    // Input queued by the GLFW callbacks since the last frame.
    bool had_input = input_queued() && !loop.hold_input;

    if (cb.before_frame) cb.before_frame();
    if (loop.display_lost) {
        // The frame needs the atlas's layout, not its texture.
        if (!ImGui::GetIO().Fonts->IsBuilt()) ImGui::GetIO().Fonts->Build();
    } else {
        if (!ImGui::GetIO().Fonts->IsBuilt() || s.atlas_changed.exchange(false)) upload_font_texture();
        ImGui_ImplOpenGL3_NewFrame();
    }
    if (!loop.window_gone) {
        ImGuiIO& io = ImGui::GetIO();
        const ImVec2 size = io.DisplaySize, framebuffer_scale = io.DisplayFramebufferScale;
        ImGui_ImplGlfw_NewFrame();
        // The backend asks the server for the window's size, so the first
        // frame after another client destroyed the window learns it here,
        // with sizes that nobody filled in: the frame keeps the last ones,
        // hands its input to the screens as usual and draws nothing.
        if (window_destroyed()) {
            loop.window_gone = true;
            io.DisplaySize = size;
            io.DisplayFramebufferScale = framebuffer_scale;
        }
    }
    if (loop.window_gone) {
        // Nobody sees these frames and no clock of the backend runs for
        // them: they only hand the input on, as held frames do.
        show = false;
        ImGui::GetIO().DeltaTime = HELD_FRAME_STEP;
    }
    // A focus change is under way: the queue waits for the frame after it.
    // Otherwise the frame takes its share, and the rest waits behind what
    // ImGui leaves queued.
    if (loop.hold_input) ImGui::GetIO().DeltaTime = HELD_FRAME_STEP;
    const int taken = loop.hold_input ? 0 : events_for_this_frame(g.InputEventsQueue);
    ImVector<ImGuiInputEvent> later;
    for (int i = taken; i < g.InputEventsQueue.Size; ++i) later.push_back(g.InputEventsQueue[i]);
    g.InputEventsQueue.resize(taken);
    ImGui::NewFrame();
    for (const ImGuiInputEvent& e : later) g.InputEventsQueue.push_back(e);
    count_clicks_by_their_times(s.clicks, g);
    if (cb.frame) cb.frame();
    ImGui::Render();

    if (show) {
        int fb_w = 0, fb_h = 0;
        glfwGetFramebufferSize(window, &fb_w, &fb_h);
        glViewport(0, 0, fb_w, fb_h);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    }
    if (cb.after_render) cb.after_render();
    if (show) glfwSwapBuffers(window);

    const bool focus_pending = imgui_focus_under_way() || (cb.hold_input && cb.hold_input());
    loop.held_in_a_row = focus_pending ? loop.held_in_a_row + 1 : 0;
    loop.hold_input = focus_pending && loop.held_in_a_row <= MAX_HELD_FRAMES;

    // Counted from the last frame that had input or nothing to settle: a
    // dialog opened by a job or a timer long after the last input still
    // gets its frames, and code asking every frame still stops at the bound.
    const bool wants_settling = imgui_settling();
    loop.settling_in_a_row = had_input || !wants_settling ? 0 : loop.settling_in_a_row + 1;
    const bool settling = wants_settling && loop.settling_in_a_row <= MAX_SETTLING_FRAMES;

    const auto now = RepaintSchedule::Clock::now();
    if (had_input || input_queued() || settling || loop.hold_input) s.schedule.request_at(now);
    if (hover_delay_running()) s.schedule.request_at(now + HOVER_TICK);
    if (cb.pending)
        if (auto in = cb.pending()) s.schedule.request_at(now + std::max(*in, RepaintSchedule::Clock::duration::zero()));
}

void wait_for_next_frame(RunnerCallbacks& cb) {
    RunnerShared& s = shared();
    auto wait = s.schedule.wait_time(RepaintSchedule::Clock::now());
    if (!wait) {
        if (cb.on_idle) cb.on_idle();
        glfwWaitEvents();
    } else if (*wait <= RepaintSchedule::Clock::duration::zero()) {
        glfwPollEvents();
    } else {
        glfwWaitEventsTimeout(std::chrono::duration<double>(*wait).count());
    }
}

// Frames (not shown) until the keys and clicks in the queue have reached
// the screens, bounded in frames, in time and in frames that leave the
// queue no shorter.
void drain_queue(GLFWwindow* window, RunnerCallbacks& cb, LoopState& loop) {
    const auto until = std::chrono::steady_clock::now() + MAX_DRAIN_TIME;
    int shortest = ImGui::GetCurrentContext()->InputEventsQueue.Size, without_progress = 0;
    for (int i = 0; i < MAX_DRAIN_FRAMES && actions_queued() && std::chrono::steady_clock::now() < until &&
                    without_progress < MAX_DRAIN_FRAMES_WITHOUT_PROGRESS;
         ++i) {
        draw_one_frame(window, cb, loop, false);
        const int left = ImGui::GetCurrentContext()->InputEventsQueue.Size;
        without_progress = left < shortest ? 0 : without_progress + 1;
        shortest = std::min(shortest, left);
    }
}

// Keys and clicks the window received before it was told to close: frames
// hand them to the screens, so the exit hook saves what was typed.
void drain_input(GLFWwindow* window, RunnerCallbacks& cb, LoopState& loop) {
    // A round trip to the display server (the focus query) brings in every
    // event it sent before answering, such as keys a tool typed just before
    // asking the window to close.
    glfwGetWindowAttrib(window, GLFW_FOCUSED);
    glfwPollEvents();
    drain_queue(window, cb, loop);
}

const char* no_clipboard_text(void*) { return ""; }
void drop_clipboard_text(void*, const char*) {}

// The connection to the display was lost, inside some call to Xlib on this
// thread: the keys and clicks already received are handed to the screens
// all the same, by frames that ask nothing of the display (no window, no
// clipboard, no icon) nor of the GPU. Not when the loss came in the middle
// of a frame (a clipboard request): that frame can't be finished.
void drain_input_without_display(GLFWwindow* window, RunnerCallbacks& cb, LoopState& loop) {
    if (ImGui::GetCurrentContext()->WithinFrameScope) return;
    loop.window_gone = true;
    loop.display_lost = true;
    shared().window = nullptr;  // set_window_icon and read_back_buffer do nothing now
    ImGuiIO& io = ImGui::GetIO();
    io.GetClipboardTextFn = no_clipboard_text;
    io.SetClipboardTextFn = drop_clipboard_text;
    if (cb.on_closing) cb.on_closing();
    drain_queue(window, cb, loop);
}

}  // namespace

std::expected<void, std::string> run_window(const WindowOptions& options, RunnerCallbacks cb) {
    RunnerShared& s = shared();
    if (!glfwInit()) return std::unexpected(glfw_error_text("could not initialise GLFW"));

    const char* glsl = nullptr;
    GLFWwindow* window = create_window(options, &glsl);
    if (!window) {
        std::string error = glfw_error_text("could not open a window with an OpenGL 3 context");
        glfwTerminate();
        return std::unexpected(error);
    }
    float scale = window_scale(window);
    // Where screen coordinates are pixels (X11) the minimum is scaled like the
    // window itself; where they are already points (Wayland) it is not.
    int win_w = 0, win_h = 0, fb_w = 0, fb_h = 0;
    glfwGetWindowSize(window, &win_w, &win_h);
    glfwGetFramebufferSize(window, &fb_w, &fb_h);
    float pixels_per_coordinate = win_w > 0 && fb_w > 0 ? float(fb_w) / float(win_w) : 1.0f;
    float min_factor = std::max(1.0f, scale / pixels_per_coordinate);
    glfwSetWindowSizeLimits(window, int(options.min_width * min_factor), int(options.min_height * min_factor),
                            GLFW_DONT_CARE, GLFW_DONT_CARE);
    glfwMakeContextCurrent(window);
    glfwSwapInterval(1);

    if (cb.before_context) cb.before_context();
    IMGUI_CHECKVERSION();
    ImGuiContext* context = ImGui::CreateContext();
    ImGui::SetCurrentContext(context);
    // The layout is computed every frame; nothing to remember between runs.
    ImGui::GetIO().IniFilename = nullptr;
    ImGui_ImplGlfw_InitForOpenGL(window, true);
    s.clicks = ClickTimer{};
    s.backend_mouse_button = glfwSetMouseButtonCallback(window, on_mouse_button);
    ImGui_ImplOpenGL3_Init(glsl);
    ImGui_ImplOpenGL3_CreateDeviceObjects();

    s.scale = scale;
    s.close_requested = false;
    s.atlas_changed = false;
    s.gui_thread = std::this_thread::get_id();
    s.window = window;
    {
        std::lock_guard lock(s.wake_mutex);
        s.alive = true;
    }
    SignalWatch signals;
    signals.install();

    // The exit hook runs once: at the end of the loop, or when the display
    // connection is lost, from inside Xlib, where the process then ends.
    bool exit_hook_ran = false;
    auto run_exit_hook = [&] {
        if (exit_hook_ran) return;
        exit_hook_ran = true;
        if (cb.on_exit) cb.on_exit();
    };
    LoopState loop;
    watch_display(window, [&] {
        if (!exit_hook_ran) drain_input_without_display(window, cb, loop);
        run_exit_hook();
    });
    watch_button_times();
    // Where the desktop does not say, a double-click that slower hands are
    // likely to make still counts as one.
    constexpr double UNTOLD_DOUBLE_CLICK_SECONDS = 0.5;
    ImGui::GetIO().MouseDoubleClickTime = float(desktop_double_click_seconds().value_or(UNTOLD_DOUBLE_CLICK_SECONDS));

    // ImGui windows take a couple of frames to size themselves.
    constexpr int STARTUP_FRAMES = 3;
    for (int frame_index = 0;; ++frame_index) {
        if (s.close_requested.exchange(false)) glfwSetWindowShouldClose(window, GLFW_TRUE);
        if (loop.window_gone || glfwWindowShouldClose(window)) break;
        draw_one_frame(window, cb, loop);
        if (frame_index + 1 < STARTUP_FRAMES) request_repaint();
        if (s.close_requested || loop.window_gone || glfwWindowShouldClose(window)) continue;
        wait_for_next_frame(cb);
    }

    if (cb.on_closing) cb.on_closing();
    drain_input(window, cb, loop);
    run_exit_hook();
    signals.remove();
    {
        std::lock_guard lock(s.wake_mutex);
        s.alive = false;
    }
    s.window = nullptr;
    s.gui_thread = std::thread::id{};
    destroy_font_texture();
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext(context);
    glfwDestroyWindow(window);
    stop_watching_button_times();
    glfwTerminate();
    stop_watching_display();
    s.scale = 1.0f;
    return {};
}

void request_repaint() { request_repaint_after(std::chrono::steady_clock::duration::zero()); }

void request_repaint_after(std::chrono::steady_clock::duration delay) {
    RunnerShared& s = shared();
    bool earlier = s.schedule.request_at(RepaintSchedule::Clock::now() + delay);
    // The GUI thread computes its wait after the frame; only a sleeping loop
    // needs waking.
    if (earlier && std::this_thread::get_id() != s.gui_thread.load()) wake_loop();
}

void set_window_icon(const RgbaImage& icon) {
    GLFWwindow* window = shared().window;
    if (!window || icon.width <= 0 || icon.height <= 0 ||
        icon.rgba.size() != std::size_t(icon.width) * std::size_t(icon.height) * 4)
        return;
    GLFWimage image{icon.width, icon.height, const_cast<unsigned char*>(icon.rgba.data())};
    glfwSetWindowIcon(window, 1, &image);
}

void request_close() {
    shared().close_requested = true;
    if (std::this_thread::get_id() != shared().gui_thread.load()) wake_loop();
}

float content_scale() { return shared().scale; }

void font_atlas_changed() { shared().atlas_changed = true; }

RgbaImage read_back_buffer() {
    RgbaImage image;
    GLFWwindow* window = shared().window;
    if (!window) return image;
    glfwGetFramebufferSize(window, &image.width, &image.height);
    if (image.width <= 0 || image.height <= 0) return {};
    std::size_t row = std::size_t(image.width) * 4;
    std::vector<uint8_t> bottom_up(row * image.height);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
    image.rgba.resize(bottom_up.size());
    for (int y = 0; y < image.height; ++y)
        std::copy_n(bottom_up.data() + row * (image.height - 1 - y), row, image.rgba.data() + row * y);
    // A window is opaque whatever the blending left in the alpha channel.
    for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 0xFF;
    return image;
}

}  // namespace bw
