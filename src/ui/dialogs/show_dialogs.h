#pragma once
// The open dialog: drawn once per frame after the five panels, and its
// outcome applied (closing it, saving settings, starting jobs, queueing
// Actions).
#include "app/app.h"

namespace bw {

void show_dialogs(App& app);

}  // namespace bw
