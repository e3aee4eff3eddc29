/*
 * Captures a window's picture by counting drawn frames across the runner's callbacks, and offers
 * helpers to save and check such pictures. The frame callback draws and asks for the next frame,
 * and after_render reads the pixels and requests the close once the count is reached. Errors come
 * back as text in std::expected, whether from the runner, a window closed too early or the PNG
 * writer.
 */
#include "support/screenshot.h"

#include <png.h>

#include <cstdint>
#include <filesystem>
#include <unordered_set>

#include "imgui.h"
#include "support/ui_harness.h"

namespace bw::test {

std::expected<RgbaImage, std::string> capture_window(const ScreenshotOptions& options, std::function<void()> draw) {
    RgbaImage captured;
    int drawn = 0;
    bool fonts_loaded = false;
    // Zero or a negative count still draws one frame, since a capture needs one.
    const int frames = options.frames > 0 ? options.frames : 1;

    RunnerCallbacks cb;
    cb.before_frame = [&] {
        if (options.test_fonts && !fonts_loaded) {
            ImGuiIO& io = ImGui::GetIO();
            io.Fonts->Clear();
            add_test_fonts(io.Fonts, options.font_size);  // left unbuilt: the runner uploads it
            fonts_loaded = true;
        }
        if (options.before_frame) options.before_frame();
    };
    cb.frame = [&] {
        if (draw) draw();
        ++drawn;
        // Keeps frames coming without input; with 10 frames, draws 1 to 9 ask for another and the
        // tenth does not.
        if (drawn < frames) request_repaint();
    };
    cb.after_render = [&] {
        if (drawn == frames) {
            captured = read_back_buffer();
            request_close();
        }
    };
    cb.on_exit = options.on_exit;
    auto run = run_window(options.window, std::move(cb));
    if (!run) return std::unexpected(run.error());
    // No pixels means the run ended before the last frame was rendered, even though the runner
    // reported no error.
    if (captured.rgba.empty()) return std::unexpected(std::string("the window closed before the capture"));
    return captured;
}

std::expected<void, std::string> write_png(const std::string& path, const RgbaImage& image) {
    // The buffer must hold exactly four bytes a pixel, as libpng reads width * 4 bytes for each
    // row: 2 x 3 pixels need 24.
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != std::size_t(image.width) * std::size_t(image.height) * 4)
        return std::unexpected(std::string("not an RGBA image"));
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(image.width);
    png.height = png_uint_32(image.height);
    png.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&png, path.c_str(), 0, image.rgba.data(), image.width * 4, nullptr)) {
        std::string error = path + ": " + png.message;
        png_image_free(&png);
        return std::unexpected(error);
    }
    return {};
}

std::expected<void, std::string> write_review_png(std::string_view name, const RgbaImage& image) {
    const std::filesystem::path dir = BW_TEST_OUTPUT_DIR;
    std::error_code ec;
    // A failure here is not reported on its own; write_png then fails to open the file and returns
    // that error.
    std::filesystem::create_directories(dir, ec);
    return write_png((dir / (std::string(name) + ".png")).string(), image);
}

// GoogleTest parameter names may not contain dashes: "dialog-help" becomes "dialog_help".
std::string test_name(std::string_view text) {
    std::string name(text);
    for (char& c : name)
        if (c == '-') c = '_';
    return name;
}

// Counting ends as soon as stop_at colours are found, so the result is capped there and a large
// picture need not be read through.
std::size_t distinct_colours(const RgbaImage& image, std::size_t stop_at) {
    std::unordered_set<uint32_t> seen;
    // Packs red, green and blue into one key, 255, 128, 0 giving 0xFF8000; pixels that differ only
    // in alpha count as one colour.
    for (std::size_t i = 0; i + 3 < image.rgba.size() && seen.size() < stop_at; i += 4)
        seen.insert(uint32_t(image.rgba[i]) << 16 | uint32_t(image.rgba[i + 1]) << 8 | image.rgba[i + 2]);
    return seen.size();
}

}  // namespace bw::test
