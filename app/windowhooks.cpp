#include "app/windowhooks.h"

#include "app/app.h"
#include "app/hosts/zen.h"
#include "space/zen/notchmode.h"

namespace app {

WindowHooks notch_window_hooks(App& app) {
    return WindowHooks{[&app] { return zen::show_notch(app.zen, zen_host(app)); }, [&app] { zen::hide_notch(app.zen); },
                       [] {}};
}

}  // namespace app
