/*
 * Reports failures to the user and falls back rather than stopping. Link errors come back as text
 * for the caller to show, while toasts go straight into the App's project.
 */
#include "app/services.h"

#include "app/app.h"
#include "core/file.h"
#include "core/link.h"
#include "core/path.h"
#include "core/utf8.h"
#include "plat/open.h"

namespace app {

void push_error_notice(App& app, std::string_view title, std::string_view detail) {
    app.project.toasts.push_back({std::string(title), std::string(detail), 4});
    // The toast is only queued here, so a frame is requested to get it drawn.
    app.needs_frame = true;
}

// An empty result means success; a string is the failure to show.
std::optional<std::string> open_link_with(std::string_view target, const std::optional<std::string>& editor) {
    auto link = core::link_from_text(target, "");
    if (!link) return "The link " + std::string(target) + " is not one that can be opened.";
    auto opened = plat::open_link(*link, editor ? std::optional<std::string_view>(*editor) : std::nullopt);
    if (!opened) return opened.error();
    if (*opened == plat::OpenOutcome::Refused)
        return "The editor setting holds a character it may not, so the file was not opened.";
    return std::nullopt;
}

PromptFile load_prompt_file(std::string_view folder, std::string_view label, std::string_view file_name,
                            std::string_view default_text) {
    PromptFile out{std::string(label), std::string(file_name), std::string(default_text), false};
    auto text = core::read_file(core::path_to_utf8(core::path_from_utf8(folder) / core::path_from_utf8(file_name)));
    // The default stays in place unless the read succeeds and validation gives back exactly the
    // same bytes.
    if (text && core::valid_utf8(*text) == *text) {
        out.content = std::move(*text);
        out.from_file = true;
    }
    return out;
}

}  // namespace app
