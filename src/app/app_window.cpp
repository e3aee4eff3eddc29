#include "app/app_window.h"

#include <GL/gl.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "app/runner.h"
#include "fonts/install/apply_ui_language.h"
#include "fonts/install/font_bank.h"
#include "imgui.h"
#include "logo/logo.h"
#include "theme/apply_theme.h"

namespace bw {

namespace {

constexpr std::uint32_t WINDOW_ICON_SIZE = 256;

GuiTexture upload_texture(const std::vector<std::uint8_t>& rgba, std::uint32_t size) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(size), GLsizei(size), 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return reinterpret_cast<GuiTexture>(static_cast<std::uintptr_t>(id));
}

double seconds_now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

AppSeams gui_app_seams(ImGuiContext* ctx) {
    AppSeams seams;
    seams.apply_language = [ctx](const Config& config) { return apply_ui_language(ctx, config); };
    seams.apply_theme = [ctx](Theme theme, float font_size) { apply_theme(ctx, theme, font_size, content_scale()); };
    seams.make_texture = upload_texture;
    seams.set_clipboard = [](std::string_view text) { ImGui::SetClipboardText(std::string(text).c_str()); };
    seams.request_repaint_after = [](AppClock::duration delay) { request_repaint_after(delay); };
    seams.request_repaint = [] { request_repaint(); };  // wakes the loop from a worker thread
    return seams;
}

std::expected<void, std::string> run_app_window(StartupArgs args, AppWindowHooks hooks) {
    WindowOptions options;
    std::vector<std::uint8_t> icon = render_logo(WINDOW_ICON_SIZE);
    options.icon = RgbaImage{int(WINDOW_ICON_SIZE), int(WINDOW_ICON_SIZE), std::move(icon)};

    std::unique_ptr<App> app;
    float applied_scale = 0.0f;
    bool first_frame_reported = false;

    RunnerCallbacks cb;
    cb.before_frame = [&] {
        ImGuiContext* ctx = ImGui::GetCurrentContext();
        if (!app) {
            app = make_app(args, gui_app_seams(ctx));
            applied_scale = content_scale();
        }
        app->before_frame();
        FontBank& bank = font_bank(ctx);
        const float scale = content_scale();
        bank.set_content_scale(scale);
        if (scale != applied_scale) {  // moved to a screen of another density
            apply_theme(ctx, app->config.theme, app->config.font_size, scale);
            applied_scale = scale;
        }
        const double now = seconds_now();
        if (bank.update(now)) font_atlas_changed();
        if (auto due = bank.rebuild_due_in(now))
            request_repaint_after(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(*due)));
    };
    cb.frame = [&] { app->update(); };
    cb.after_render = [&] {
        if (!first_frame_reported && hooks.after_first_frame) hooks.after_first_frame(*app);
        first_frame_reported = true;
        if (hooks.after_each_frame) hooks.after_each_frame(*app);
    };
    cb.on_exit = [&] {
        if (app) {
            if (auto report = app_exit_hook(*app)) std::fputs(report->c_str(), stderr);
        }
        destroy_font_bank(ImGui::GetCurrentContext());
    };
    return run_window(options, std::move(cb));
}

}  // namespace bw
