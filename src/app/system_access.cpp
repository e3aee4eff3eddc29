#include "app/system_access.h"

namespace bw {

const ProgramFolders& program_folders(const App& app) {
    return app.seams.program_folders ? *app.seams.program_folders : system_program_folders();
}

std::function<void()> repaint_request(const App& app) {
    if (app.seams.request_repaint) return app.seams.request_repaint;
    return [] {};
}

ExportSetup export_setup(const App& app) {
    ExportSetup setup;
    if (app.seams.pdf_browsers) setup.browsers = *app.seams.pdf_browsers;
    return setup;
}

}  // namespace bw
