#pragma once
// The desktop's file chooser: pick a folder, a file to open or a name to save
// under, or several files at once. Blocks until the user closes it: run it on a thread of its own.

#include <expected>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "plat/window_handle.h"

namespace plat {

struct PickFolder {};
struct OpenFile {
    std::string filter_name;     // "Layouts"
    std::string filter_pattern;  // "*.json"
};
struct SaveFile {
    std::string filter_name;
    std::string filter_pattern;
    std::string default_extension;  // "json", without the dot
    std::string suggested_name;
};
using FileDialogKind = std::variant<PickFolder, OpenFile, SaveFile>;

// The chosen path, or nothing when the user cancelled. An error only when the
// system has no file chooser at all; the message says what to install.
std::expected<std::optional<std::string>, std::string> run_file_dialog(WindowHandle owner,
                                                                       const FileDialogKind& kind,
                                                                       const std::string& title,
                                                                       const std::optional<std::string>& start_folder);

// Several files to open at once. The chosen paths in the order the chooser
// gave them, empty when the user cancelled; errors as for run_file_dialog.
std::expected<std::vector<std::string>, std::string> run_files_dialog(WindowHandle owner, const OpenFile& filter,
                                                                      const std::string& title,
                                                                      const std::optional<std::string>& start_folder);

}  // namespace plat
