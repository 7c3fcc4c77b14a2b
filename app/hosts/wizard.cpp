/*
 * Puts the set-up wizard's host together from two other hosts, the set-up actions' and the start
 * page's, and some callbacks of its own. The settings are read from the App at each call, while
 * recording platforms and reading the clock are plain functions that need no App.
 */
#include "app/hosts/wizard.h"

#include <ctime>
#include <utility>

#include "app/app.h"
#include "app/hosts/git.h"
#include "app/hosts/views.h"
#include "plat/clock.h"
#include "space/scan/platforms.h"
#include "space/scan/setupcheck.h"

namespace app {

namespace {

git::WizardSettings wizard_settings(const App& app) {
    git::WizardSettings settings;
    settings.ask_setup_questions = app.settings.derived.setup_questions;
    // When the wording was never chosen, the wizard's own default stays in place.
    if (app.settings.derived.setup_wording)
        settings.wording = *app.settings.derived.setup_wording == SetupWording::Technical ? git::WordingSetting::technical
                                                                                         : git::WordingSetting::plain;
    return settings;
}

// The platform the answers make, kept in project.json as the whole project's
// choice the way the project scan keeps it.
std::expected<void, std::string> record_platforms(std::string_view folder, const std::vector<git::PlatformKind>& kinds) {
    std::vector<scan::PlatformChoice> choices;
    for (git::PlatformKind kind : kinds) {
        // The first value only gives the variable a start; each listed kind sets its own below.
        scan::Platform platform = scan::Platform::Web;
        switch (kind) {
            case git::PlatformKind::Web: platform = scan::Platform::Web; break;
            case git::PlatformKind::Api: platform = scan::Platform::Api; break;
            case git::PlatformKind::Mobile: platform = scan::Platform::Mobile; break;
            case git::PlatformKind::Desktop: platform = scan::Platform::Desktop; break;
        }
        choices.push_back({"", platform});
    }
    // All choices go in one call, in the order of the answers.
    return scan::save_platforms(folder, choices);
}

// The local time of day in seconds, as the set-up log stamps its lines.
double local_seconds_of_day() {
    const auto now = static_cast<std::uint64_t>(std::time(nullptr));
    const std::int64_t local = static_cast<std::int64_t>(now) + plat::local_utc_offset(now);
    // The remainder of a negative number is negative in C++, so a day is added and the remainder
    // taken again. With now at 3600 and an offset of -7200, local is -3600 and the result 82800,
    // which is 23:00.
    return static_cast<double>(((local % 86400) + 86400) % 86400);
}

}  // namespace

git::WizardHost wizard_host(App& app) {
    git::WizardHost host;
    host.actions = setup_actions_host(app);
    host.start = start_host(app);
    host.settings = [&app] { return wizard_settings(app); };
    host.install_rules = [] { return scan::setup_install_rules(); };
    host.record_platforms = record_platforms;
    host.local_seconds_of_day = local_seconds_of_day;
    host.modal = [&app](bool open) { app.ui.overlay.wizard_open = open; };
    host.redraw = [&app] { app.ui.overlay.dirty = true; };
    host.repaint = [&app] { app.screen.needs_frame = true; };
    return host;
}

}  // namespace app
