#include "plat/autostart.h"

#include <string>
#include <system_error>

#include "core/file.h"
#include "core/path.h"
#include "plat/paths.h"

namespace plat {

namespace {

std::string entry_path() { return user_config_base() + "/autostart/tessaloo.desktop"; }

// Inside double quotes of an Exec line, these four need a backslash.
std::string quoted_for_exec(const std::string& path) {
    std::string out = "\"";
    for (char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace

bool autostart_enabled() {
    std::error_code error;
    return std::filesystem::exists(core::path_from_utf8(entry_path()), error);
}

void set_autostart(bool on) {
    if (!on) {
        std::error_code ignored;
        std::filesystem::remove(core::path_from_utf8(entry_path()), ignored);
        return;
    }
    std::string text = "[Desktop Entry]\nType=Application\nName=Tessaloo\nExec=" + quoted_for_exec(program_path()) +
                       " zen\nX-GNOME-Autostart-enabled=true\n";
    (void)core::write_file_atomic(entry_path(), text);
}

std::string_view autostart_title() { return "Start when I sign in"; }

std::string_view autostart_hint() { return "Open Tessaloo when you sign in."; }

}  // namespace plat
