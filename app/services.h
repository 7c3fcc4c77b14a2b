#pragma once
// Small App services other parts call: an error shown as a toast, a link
// opened with the system, and a prompt file read with a fallback.

#include <optional>
#include <string>
#include <string_view>

namespace app {

struct App;

// Shows a failure as an error toast over the main window.
void push_error_notice(App& app, std::string_view title, std::string_view detail);

// Opens a web address, or a file at its line in the editor, else in the
// file manager. The error is for the user.
std::optional<std::string> open_link_with(std::string_view target, const std::optional<std::string>& editor);

struct PromptFile {
    std::string label;
    std::string file_name;
    std::string content;
    bool from_file = false;  // read from the file rather than the default
};

// The file of that name in the folder as text; the default text when it
// cannot be read or is not UTF-8.
PromptFile load_prompt_file(std::string_view folder, std::string_view label, std::string_view file_name,
                            std::string_view default_text);

}  // namespace app
