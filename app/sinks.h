#pragma once
// How the features' views reach the window's frame: the slots the window's
// views draw a feature's view in, and the sinks through which such a view
// raises its feature's request in that feature's own type. What the sinks
// are handed joins the App's requests of the frame, applied right after the
// views' own.

#include <utility>

#include "app/app.h"
#include "space/views/frame_input.h"
#include "space/views/raise.h"

namespace app {

template <class Request>
views::Raise<Request> raise_into(App& app) {
    return [&app](Request request) { app.ui.actions.push_back(std::move(request)); };
}

// Gives the frame's start page Git's clone and New project forms and the
// window Git's set-up wizard, each drawn over Git's own record.
void connect_feature_sinks(App& app, views::FrameInput& input);

}  // namespace app
