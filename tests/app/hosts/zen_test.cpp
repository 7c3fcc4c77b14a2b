// The App's side of the floats' keys: which of the main window's shortcuts a
// float answers, and which keys it hands its terminal. The floats' own
// behaviour is tested in tests/space/zen/.
#include "app/hosts/zen.h"

#include <gtest/gtest.h>

#include <string>

#include "app/app.h"

namespace {

TEST(ZenHostKeys, a_float_answers_the_shortcuts_it_is_given_and_passes_the_rest_on) {
    using zen::FloatShortcut;
    struct Case {
        const char* what;
        zen::Key key;
        bool control, shift, alt, selection;
        FloatShortcut want;
    };
    const Case cases[] = {
        {"Ctrl+Tab", plat::KeyCode::Tab, true, false, false, false, FloatShortcut::NextPane},
        {"Ctrl+Shift+Tab", plat::KeyCode::Tab, true, true, false, false, FloatShortcut::NextPane},
        {"Ctrl+Alt+Shift+Tab", plat::KeyCode::Tab, true, true, true, false, FloatShortcut::None},
        {"Shift+Tab", plat::KeyCode::Tab, false, true, false, false, FloatShortcut::None},
        {"Ctrl+Shift+C", std::string("c"), true, true, false, false, FloatShortcut::Copy},
        {"Ctrl+C with a selection", std::string("c"), true, false, false, true, FloatShortcut::Copy},
        {"Ctrl+C without one", std::string("c"), true, false, false, false, FloatShortcut::None},
        {"Ctrl+V", std::string("v"), true, false, false, false, FloatShortcut::Paste},
        {"Ctrl+Shift+N", std::string("n"), true, true, false, false, FloatShortcut::NewTerminal},
        {"Ctrl+L", std::string("l"), true, false, false, false, FloatShortcut::None},
        {"Ctrl+Shift+F", std::string("f"), true, true, false, false, FloatShortcut::Other},
    };
    for (const Case& c : cases) {
        app::App app;
        app.terminals.modifiers = {c.shift, c.control, c.alt};
        EXPECT_EQ(app::zen_host(app).shortcut(c.key, c.selection), c.want) << c.what;
    }
}

}  // namespace
