#include "plat/popup.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <bit>
#include <vector>

#include "plat/events.h"
#include "plat/linux/sdl.h"
#include "plat/paths.h"
#include "plat/present.h"
#include "plat/window.h"

// Last: the X headers define words as macros.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

namespace {

void push_button(plat::WindowHandle window, Uint8 button, bool released, int x, int y) {
    SDL_Event e{};
    e.type = released ? SDL_MOUSEBUTTONUP : SDL_MOUSEBUTTONDOWN;
    e.button.windowID = static_cast<Uint32>(window.value);
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

void push_wheel(plat::WindowHandle window, float x, float y) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = static_cast<Uint32>(window.value);
    e.wheel.preciseX = x;
    e.wheel.preciseY = y;
    SDL_PushEvent(&e);
}

std::vector<plat::WindowEvent> loop_events() {
    std::vector<plat::WindowEvent> seen;
    plat::run_event_loop([&](const plat::WindowEvent& e) {
        if (std::holds_alternative<plat::ev::Idle>(e)) return plat::LoopControl::exit();
        if (!std::holds_alternative<plat::ev::Modifiers>(e)) seen.push_back(e);
        return plat::LoopControl::wait();
    });
    return seen;
}

// Needs an X display of its own: tests/e2e/window.sh runs these under its
// virtual server with TESSALOO_TEST_DISPLAY set; elsewhere they are skipped.
class LinuxPopups : public ::testing::Test {
protected:
    void SetUp() override {
        if (!plat::env("TESSALOO_TEST_DISPLAY") || !plat::sdl::ensure_video())
            GTEST_SKIP() << "run by tests/e2e/window.sh under its own X server";
    }
};

TEST_F(LinuxPopups, EachPopupRaisesItsOwnEvents) {
    auto notch = plat::create_popup_window(plat::PopupKind::Notch);
    auto zen = plat::create_popup_window(plat::PopupKind::Zen);
    auto menu = plat::create_popup_window(plat::PopupKind::TrayMenu);
    auto alert = plat::create_alert_window();
    ASSERT_TRUE(notch && zen && menu && alert);
    std::vector<std::uint32_t> frame(40 * 20, 0xff336699u);
    EXPECT_TRUE(plat::present_layered(*notch, frame, 40, 20, plat::ScreenPoint{100, 0}));
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);

    push_button(*notch, SDL_BUTTON_LEFT, true, 7, 9);
    push_wheel(*notch, 0.5f, 0);
    push_button(*zen, SDL_BUTTON_LEFT, true, 1, 1);
    push_button(*menu, SDL_BUTTON_LEFT, false, 3, 3);
    push_button(alert->window, SDL_BUTTON_RIGHT, true, 3, 3);
    std::vector<plat::WindowEvent> got = loop_events();
    ASSERT_EQ(got.size(), 5u);
    auto released = std::get<plat::ev::NotchPointer>(got[0]);
    EXPECT_EQ(released.action, 2u);
    EXPECT_EQ(released.x, 7);
    EXPECT_EQ(released.y, 9);
    auto wheel = std::get<plat::ev::NotchPointer>(got[1]);
    EXPECT_EQ(wheel.action, 4u);
    EXPECT_EQ(std::bit_cast<float>(wheel.x), -0.5f);  // the horizontal wheel reports the opposite sign
    EXPECT_TRUE(std::holds_alternative<plat::ev::ZenClick>(got[2]));
    auto press = std::get<plat::ev::TrayMenu>(got[3]);
    EXPECT_EQ(press.action, 3);
    EXPECT_EQ(press.data[0], 1);  // left
    EXPECT_EQ(press.data[1], 1);  // pressed
    EXPECT_FALSE(std::get<plat::ev::AlertClick>(got[4]).open);

    for (plat::WindowHandle w : {*notch, *zen, *menu, alert->window}) plat::destroy_window(w);
}

// The notch's cursor follows the clickable flag as soon as it changes while
// the pointer is over the notch (its motion set the cursor before the
// notch had looked at it), and is left alone while the pointer is elsewhere.
TEST_F(LinuxPopups, TheNotchCursorChangesAtOnceUnderThePointer) {
    auto notch = plat::create_popup_window(plat::PopupKind::Notch);
    ASSERT_TRUE(notch);
    std::vector<std::uint32_t> frame(40 * 20, 0xff336699u);
    ASSERT_TRUE(plat::present_layered(*notch, frame, 40, 20, plat::ScreenPoint{100, 0}));
    plat::show_popup(*notch);
    SDL_Window* window = plat::sdl::find(*notch)->window;
    const auto pointer_over = [](SDL_Window* wanted) {
        for (int i = 0; i < 200 && SDL_GetMouseFocus() != wanted; ++i) {
            SDL_PumpEvents();
            SDL_Delay(10);
        }
        return SDL_GetMouseFocus() == wanted;
    };
    plat::set_notch_hover_clickable(false);
    SDL_WarpMouseGlobal(110, 10);
    ASSERT_TRUE(pointer_over(window)) << "the pointer never came over the notch";
    plat::set_notch_hover_clickable(true);
    EXPECT_EQ(SDL_GetCursor(), plat::sdl::cached_cursor(1));
    plat::set_notch_hover_clickable(false);
    EXPECT_EQ(SDL_GetCursor(), plat::sdl::cached_cursor(0));

    SDL_WarpMouseGlobal(600, 500);
    ASSERT_TRUE(pointer_over(nullptr)) << "the pointer never left the notch";
    SDL_SetCursor(plat::sdl::cached_cursor(2));
    plat::set_notch_hover_clickable(true);
    EXPECT_EQ(SDL_GetCursor(), plat::sdl::cached_cursor(2)) << "the pointer is elsewhere: its cursor is not the notch's";
    plat::set_notch_hover_clickable(false);
    SDL_SetCursor(plat::sdl::cached_cursor(0));
    plat::destroy_window(*notch);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

TEST_F(LinuxPopups, AFloatingPanelReportsItsButtonsWithThePosition) {
    auto panel = plat::create_float_window(10, 10, 400, 300);
    ASSERT_TRUE(panel);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    push_button(*panel, SDL_BUTTON_MIDDLE, false, 50, 60);
    std::vector<plat::WindowEvent> got = loop_events();
    ASSERT_EQ(got.size(), 1u);
    auto e = std::get<plat::ev::FloatWindow>(got[0]);
    EXPECT_EQ(e.window, *panel);
    EXPECT_EQ(e.action, 2);
    EXPECT_EQ(e.button, 2);
    EXPECT_FALSE(e.flag);
    EXPECT_EQ(e.x, 50);
    EXPECT_EQ(e.y, 60);
    plat::destroy_window(*panel);
}

// The input shape's rectangles of a popup's X window.
int input_rectangles(plat::WindowHandle window) {
    plat::sdl::Record* r = plat::sdl::find(window);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!r || !SDL_GetWindowWMInfo(r->window, &info)) return -1;
    int count = 0, ordering = 0;
    XRectangle* rects = XShapeGetRectangles(info.info.x11.display, info.info.x11.window, ShapeInput, &count, &ordering);
    if (rects) XFree(rects);
    return count;
}

TEST_F(LinuxPopups, TheHaloLetsEveryClickThroughAndTheNotchTakesThem) {
    auto halo = plat::create_popup_window(plat::PopupKind::Halo);
    auto notch = plat::create_popup_window(plat::PopupKind::Notch);
    ASSERT_TRUE(halo && notch);
    EXPECT_EQ(input_rectangles(*halo), 0);
    EXPECT_GE(input_rectangles(*notch), 1);
    plat::destroy_window(*halo);
    plat::destroy_window(*notch);
}

TEST_F(LinuxPopups, TheWorkAreaAtAPointIsTheNearestDisplays) {
    // The script's X server has one screen: every point, on it or far off, is its.
    const plat::WorkArea primary = plat::popup_work_area(std::nullopt);
    for (plat::ScreenPoint point : {plat::ScreenPoint{5, 5}, plat::ScreenPoint{-4000, 90000}}) {
        const plat::WorkArea at = plat::work_area_at(point);
        EXPECT_EQ(at.rect, primary.rect);
        EXPECT_EQ(at.dpi, primary.dpi);
    }
}

// A window shown again while it is already up (behind another that has the
// keyboard) takes the focus, with or without a window manager to give it.
TEST_F(LinuxPopups, ShowingAWindowGivesItTheKeyboardFocus) {
    auto first = plat::create_float_window(40, 40, 200, 150);
    auto second = plat::create_float_window(300, 40, 200, 150);
    ASSERT_TRUE(first && second);
    const auto x_window = [](plat::WindowHandle handle) -> Window {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        plat::sdl::Record* record = plat::sdl::find(handle);
        if (!record || !SDL_GetWindowWMInfo(record->window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
        return info.info.x11.window;
    };
    const auto focused = [](plat::WindowHandle handle) {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        SDL_GetWindowWMInfo(plat::sdl::find(handle)->window, &info);
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(info.info.x11.display, &focus, &revert);
        return focus;
    };
    ASSERT_NE(x_window(*first), 0u) << "not an X11 window";
    plat::show_popup(*second);
    plat::show_popup(*first);
    plat::activate_popup(*first);
    ASSERT_EQ(focused(*first), x_window(*first));
    plat::show_window(*second);
    EXPECT_EQ(focused(*second), x_window(*second)) << "shown and raised, but the keys still go to the other window";
    plat::destroy_window(*first);
    plat::destroy_window(*second);
}

}  // namespace
