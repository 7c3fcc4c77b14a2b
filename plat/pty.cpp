/*
 * Builds the environment for a pane's program and moves pane handles between owners. Inherited
 * variables are filtered by name, the overrides are appended and the result is sorted. Each move
 * assignment closes the handle it held before taking the other's.
 */
#include "plat/pty.h"

#include <algorithm>
#include <array>

namespace plat {

namespace {

// Independent of the locale; bytes outside a to z pass unchanged, so UTF-8 sequences stay intact.
char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The size check must come first: std::equal reads as many characters from b as a has.
bool same_name(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return ascii_upper(x) == ascii_upper(y); });
}

std::string upper(std::string_view name) {
    std::string out(name);
    for (char& c : out) c = ascii_upper(c);
    return out;
}

}  // namespace

bool keep_pane_variable(std::string_view name) {
    static constexpr std::array<std::string_view, 8> kRefused = {
        "NO_COLOR",
        "CLAUDECODE",
        "CLAUDE_PID",
        "CLAUDE_CODE_SESSION_ID",
        "CLAUDE_CODE_CHILD_SESSION",
        "CLAUDE_CODE_CHILD_NOTES_DIR",
        "CLAUDE_CODE_MESSAGING_SOCKET",
        "CLAUDE_CODE_MESSAGING_TOKEN",
    };
    return std::none_of(kRefused.begin(), kRefused.end(), [&](std::string_view r) { return same_name(r, name); });
}

std::vector<std::pair<std::string, std::string>> pane_environment(
    const std::vector<std::pair<std::string, std::string>>& inherited,
    const std::vector<std::pair<std::string, std::string>>& overrides) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& entry : inherited) {
        bool overridden = std::any_of(overrides.begin(), overrides.end(),
                                      [&](const auto& o) { return same_name(o.first, entry.first); });
        if (!overridden && keep_pane_variable(entry.first)) out.push_back(entry);
    }
    // Overrides skip keep_pane_variable, so a refused name such as NO_COLOR can still be set on
    // purpose. Names repeated among them all stay.
    out.insert(out.end(), overrides.begin(), overrides.end());
    // Names that differ only in case compare equal here, and the stable sort keeps them in the
    // order they were added.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return upper(a.first) < upper(b.first); });
    return out;
}

// Moving a handle closes the one it replaces; closing is each system's own.
PaneConsole& PaneConsole::operator=(PaneConsole&& other) noexcept {
    // Without this check, assigning an object to itself would close its own live handle.
    if (this != &other) {
        close();
        // The source is left with kNone, so its destructor cannot close the handle that now
        // belongs here.
        raw_ = std::exchange(other.raw_, kNone);
        session_ = std::exchange(other.session_, 0);
    }
    return *this;
}

PaneOutput& PaneOutput::operator=(PaneOutput&& other) noexcept {
    if (this != &other) {
        close();
        raw_ = std::exchange(other.raw_, PaneConsole::kNone);
    }
    return *this;
}

PaneInput& PaneInput::operator=(PaneInput&& other) noexcept {
    if (this != &other) {
        close();
        raw_ = std::exchange(other.raw_, PaneConsole::kNone);
    }
    return *this;
}

}  // namespace plat
