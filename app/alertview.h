#pragma once
// The alert as the App uses it: raised when a pane's agent finishes while
// the main window is away, shown bottom-right with its close button, and
// gone when the user dismisses it, opens it, or the pane goes.

#include <cstdint>
#include <memory>
#include <optional>

#include "plat/events.h"
#include "plat/popup.h"
#include "space/zen/alert.h"

namespace app {

struct App;

struct AppAlert {
    std::optional<plat::AlertWindow> window;
    std::optional<plat::WindowHandle> close_button;
    std::optional<std::uint64_t> pane;  // the terminal it is about; none when no alert is up
    zen::AlertKind kind = zen::AlertKind::Done;
    std::unique_ptr<zen::AlertFaces> faces;
    bool dirty = false;
};

void raise_alert(App& app, std::uint64_t pane, zen::AlertKind kind);
void dismiss_alert(App& app);
// Paints and places the alert when it changed.
void update_alert(App& app);
// A click on the card (open) or on its close button.
void apply_alert_click(App& app, const plat::ev::AlertClick& click);

}  // namespace app
