/*
 * Builds the one-line stack summary by collecting the parts that are known and joining them. An
 * unknown part is left out together with its separator, so an app with only a package manager
 * gives just that, and one with nothing known gives an empty line.
 */
#include "space/scan/stackline.h"

#include <optional>
#include <vector>

namespace scan {

namespace {

constexpr std::string_view kBetween = " \xC2\xB7 ";

// Without a version the name stands alone, with no trailing space.
std::string labelled(std::string_view name, std::string_view version) {
    return version.empty() ? std::string(name) : std::string(name) + " " + std::string(version);
}

// The first library of the role whose name is not the framework's.
const LibraryUse* first_library(const App& app, LibraryRole role) {
    // Takes the order of app.libs as it is. Names are compared as displayed, so a library that is
    // itself the framework is not printed twice.
    for (const auto& lib : app.libs)
        if (lib.role == role && (!app.framework || lib.name != *app.framework)) return &lib;
    return nullptr;
}

std::string joined(const std::vector<std::string>& parts) {
    std::string out;
    for (const auto& part : parts) {
        if (!out.empty()) out += kBetween;
        out += part;
    }
    return out;
}

std::vector<std::string> framework_part(const App& app) {
    if (!app.framework) return {};
    return {labelled(*app.framework, app.version)};
}

}  // namespace

std::string app_stack_line(const App& app) {
    std::vector<std::string> parts = framework_part(app);
    if (const auto* ui = first_library(app, LibraryRole::Ui)) parts.push_back(labelled(ui->name, ui->version));
    if (app.runtime) parts.push_back(*app.runtime);
    if (app.pm) parts.push_back(*app.pm);
    return joined(parts);
}

}  // namespace scan
