#include "plat/events.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "plat/linux/sdl.h"

namespace {

// One line per event, as the application would see it.
std::string describe(const plat::WindowEvent& e) {
    if (auto* m = std::get_if<plat::ev::Modifiers>(&e))
        return std::string("mods ") + (m->shift ? "S" : "-") + (m->control ? "C" : "-") + (m->alt ? "A" : "-");
    if (auto* in = std::get_if<plat::ev::Input>(&e)) {
        if (auto* key = std::get_if<plat::KeyCode>(&in->value)) return "key " + std::to_string(static_cast<int>(*key));
        return "text " + std::get<std::string>(in->value);
    }
    if (auto* p = std::get_if<plat::ev::Preedit>(&e)) return "preedit " + p->text;
    if (std::holds_alternative<plat::ev::Wake>(e)) return "wake";
    if (std::holds_alternative<plat::ev::CloseRequested>(e)) return "close";
    return "kind " + std::to_string(e.index());
}

void push_key(SDL_Keycode sym, Uint16 mod, Uint32 window = 0, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = window;
    e.key.repeat = repeat;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
}

void push_text(const char* text, Uint32 type = SDL_TEXTINPUT) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_TEXTINPUT)
        std::strncpy(e.text.text, text, sizeof e.text.text - 1);
    else
        std::strncpy(e.edit.text, text, sizeof e.edit.text - 1);
    SDL_PushEvent(&e);
}

// Runs the loop over everything queued and returns what reached the application.
std::vector<std::string> loop_events() {
    std::vector<std::string> seen;
    plat::run_event_loop([&](const plat::WindowEvent& e) {
        if (std::holds_alternative<plat::ev::Idle>(e)) return plat::LoopControl::exit();
        seen.push_back(describe(e));
        return plat::LoopControl::wait();
    });
    return seen;
}

class LinuxEvents : public ::testing::Test {
protected:
    void SetUp() override {
        plat::sdl::ensure_events();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
};

TEST_F(LinuxEvents, KeysWithControlOrAltArriveAsModifiersThenThePlainLetter) {
    push_key(SDLK_c, KMOD_LCTRL);
    push_key(SDLK_c, KMOD_LCTRL | KMOD_LSHIFT);
    push_key(SDLK_x, KMOD_LALT);
    push_text("x");  // what the X server also reports for Alt+X
    push_key(SDLK_a, KMOD_LCTRL | KMOD_CAPS);
    EXPECT_EQ(loop_events(), (std::vector<std::string>{"mods -C-", "text c", "mods SC-", "text C", "mods --A",
                                                       "text x", "mods -C-", "text A"}));
}

TEST_F(LinuxEvents, PlainTypingArrivesAsTextAndSpaceOnlyAsAKey) {
    push_key(SDLK_a, KMOD_NONE);
    push_text("a");
    push_key(SDLK_SPACE, KMOD_NONE);
    push_text(" ");
    push_key(SDLK_RETURN, KMOD_NONE);
    push_key(SDLK_F5, KMOD_NONE);  // function keys are keys too
    push_key(SDLK_F12, KMOD_LCTRL);
    push_key(SDLK_LSHIFT, KMOD_LSHIFT);
    EXPECT_EQ(loop_events(), (std::vector<std::string>{"mods ---", "text a", "mods ---", "key 4", "mods ---", "key 0",
                                                       "mods ---", "key 19", "mods -C-", "key 26", "mods S--"}));
}

TEST_F(LinuxEvents, AltGrTextAndInputMethodText) {
    push_key(SDLK_e, KMOD_MODE);
    push_text("\xE2\x82\xAC");  // the euro sign
    push_text("line\nfeed");
    push_text("\xE3\x81\x8B", SDL_TEXTEDITING);
    push_text("", SDL_TEXTEDITING);
    EXPECT_EQ(loop_events(), (std::vector<std::string>{"mods -CA", "text \xE2\x82\xAC", "text linefeed",
                                                       "preedit \xE3\x81\x8B", "preedit "}));
}

// A held Alt+F4 repeats while the window is away: the repeats reaching the
// window brought back must not close it again.
TEST_F(LinuxEvents, AltF4ClosesTheMainWindowOnItsPressNotItsRepeats) {
    constexpr Uint32 main_id = 0x7fff0001;  // no real window has it
    auto record = std::make_unique<plat::sdl::Record>();
    record->role = plat::sdl::Role::Main;
    plat::sdl::state().windows[main_id] = std::move(record);
    push_key(SDLK_F4, KMOD_LALT, main_id);
    push_key(SDLK_F4, KMOD_LALT, main_id, 1);
    push_key(SDLK_F4, KMOD_LALT, main_id, 1);
    const std::vector<std::string> seen = loop_events();
    plat::sdl::state().windows.erase(main_id);
    EXPECT_EQ(seen, (std::vector<std::string>{"mods --A", "close", "mods --A", "mods --A"}));
}

TEST_F(LinuxEvents, AWakeUpClearsTheWakeFlagBeforeTheApplicationSeesIt) {
    auto flag = std::make_shared<std::atomic<bool>>(true);
    plat::sdl::state().wake_flag = flag;
    plat::post_wake(plat::WindowHandle{1});
    bool flag_when_seen = true;
    plat::run_event_loop([&](const plat::WindowEvent& e) {
        if (std::holds_alternative<plat::ev::Wake>(e)) flag_when_seen = flag->load();
        return std::holds_alternative<plat::ev::Idle>(e) ? plat::LoopControl::exit() : plat::LoopControl::wait();
    });
    EXPECT_FALSE(flag_when_seen);
    plat::sdl::state().wake_flag.reset();
}

}  // namespace
