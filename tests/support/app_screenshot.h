#pragma once
// The App's real frame in a real window (Xvfb): made by make_app with the
// window's seams in the first frame, App::before_frame and App::update every
// frame, the program's fonts kept in step (support/program_screenshot.h).
//
//   bw::test::AppFixture fx;                       // workspace and settings
//   bw::test::AppShotOptions options;
//   options.prepare = [](App& app) { app.dialog = dlg::Help{}; };
//   auto shot = bw::test::capture_app(options);
//   ASSERT_TRUE(shot) << shot.error();
//   ASSERT_TRUE(bw::test::write_review_png("dialog-help", shot->image));
//   EXPECT_TRUE(dialog_open(shot->app->dialog));   // the App outlives the window
#include <expected>
#include <functional>
#include <memory>
#include <string>

#include "app/app.h"
#include "app/runner.h"

namespace bw::test {

struct AppShotOptions {
    WindowOptions window;
    int frames = 10;                               // frames drawn; the last one is captured
    std::function<void(AppSeams&)> seams;          // changes to the window's seams before make_app
    std::function<void(App&)> prepare;             // once, right after make_app
    std::function<void(App&, int frame)> before_update;  // every frame (from 0), before App::update
};

struct AppShot {
    std::unique_ptr<App> app;
    RgbaImage image;
};

std::expected<AppShot, std::string> capture_app(const AppShotOptions& options);

}  // namespace bw::test
