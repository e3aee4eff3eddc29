// The floor any GL program stands on: a GLFW window with an OpenGL 3
// context, the same size as the program's, that clears a few rectangles
// and, after its first drawing, prints its resident memory on standard
// output the way the program's probe does. It then waits for events (so
// the benchmark can watch it settle) until it is closed or ended.
//
//   bw_bare_window [--close]
#include <GLFW/glfw3.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "support/resident_memory.h"

namespace {

void draw(GLFWwindow* window) {
    int w = 0, h = 0;
    glfwGetFramebufferSize(window, &w, &h);
    glViewport(0, 0, w, h);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.96f, 0.93f, 0.86f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // A top bar, a sidebar and a card: rectangles cleared through a scissor.
    struct Rect {
        float x, y, w, h, r, g, b;
    };
    static constexpr Rect RECTS[] = {{0.0f, 0.94f, 1.0f, 0.06f, 0.12f, 0.48f, 0.45f},
                                     {0.0f, 0.0f, 0.2f, 0.94f, 0.90f, 0.86f, 0.76f},
                                     {0.25f, 0.6f, 0.3f, 0.3f, 1.0f, 1.0f, 1.0f}};
    glEnable(GL_SCISSOR_TEST);
    for (const Rect& r : RECTS) {
        glScissor(int(r.x * w), int(r.y * h), int(r.w * w), int(r.h * h));
        glClearColor(r.r, r.g, r.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glfwSwapBuffers(window);
}

}  // namespace

int main(int argc, char** argv) {
    const bool close_after_first = argc > 1 && std::strcmp(argv[1], "--close") == 0;
    if (!glfwInit()) return 1;
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    GLFWwindow* window = glfwCreateWindow(1380, 900, "bare window", nullptr, nullptr);
    if (!window) {
        glfwTerminate();
        return 1;
    }
    glfwMakeContextCurrent(window);
    glfwSwapInterval(1);
    draw(window);
    glFinish();
    std::printf("first-frame rss_kib=%ld\n", static_cast<long>(bw::bench::resident_bytes() / 1024));
    std::fflush(stdout);
    while (!close_after_first && !glfwWindowShouldClose(window)) {
        glfwWaitEvents();
        draw(window);
    }
    glfwDestroyWindow(window);
    glfwTerminate();
    return 0;
}
