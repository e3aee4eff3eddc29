/*
 * Hands each queued action to the overload for its type, looping over a detached queue so
 * appending cannot invalidate the iteration.
 */
#include "app/dispatch.h"

#include <utility>
#include <vector>

#include "app/dispatch_groups.h"

namespace bw {

void apply_action(App& app, Action action) {
    std::visit([&](auto& a) { dispatch::apply(app, a); }, action);
}

void run_action_queue(App& app) {
    std::vector<Action> queue = std::exchange(app.actions, {});
    for (Action& a : queue) apply_action(app, std::move(a));
}

}  // namespace bw
