#include "app/uilayer.h"

#include <gtest/gtest.h>

#include "app/app.h"
#include "core/path.h"

#include <cstring>
#include <filesystem>
#include "ui/ctx.h"

namespace {

using Clock = std::chrono::steady_clock;

// An App with a layer but no window: frames are run and composited by hand.
struct Layered {
    app::App app;
    Clock::time_point now = Clock::now();

    Layered() {
        app.ui.view = app::new_main_view_state(plat::WindowHandle{});
        app.screen.frame_width = 900;
        app.screen.frame_height = 600;
    }
    // One frame at `now`, composited over a plain grey frame; the pixels it changed.
    std::size_t frame() {
        app.screen.frame.assign(static_cast<std::size_t>(app.screen.frame_width * app.screen.frame_height), 0x404040);
        EXPECT_TRUE(app::run_ui_layer(app, now));
        app::composite_ui_layer(app, {0, 0, app.screen.frame_width, app.screen.frame_height});
        std::size_t changed = 0;
        for (std::uint32_t pixel : app.screen.frame) changed += (pixel & 0xFFFFFF) != 0x404040;
        return changed;
    }
};

}  // namespace

TEST(UiLayer, a_toast_is_drawn_over_the_frame_until_its_time_is_up) {
    Layered layer;
    const std::size_t bar = layer.frame();
    EXPECT_GT(bar, 900u * 30) << "the title bar is drawn over the top band";
    // The layer comes to rest with the title bar alone.
    for (int i = 0; i < 200 && app::ui_layer_deadline(layer.app, layer.now); ++i) {
        layer.now = *app::ui_layer_deadline(layer.app, layer.now);
        layer.frame();
    }
    EXPECT_FALSE(app::ui_layer_deadline(layer.app, layer.now));
    const std::size_t resting = layer.frame();

    app::show_toast(layer.app, "Workspace saved", "", 2);
    EXPECT_TRUE(app::ui_layer_deadline(layer.app, layer.now)) << "a queued toast asks for a frame";
    for (int i = 0; i < 30; ++i) {  // half a second of frames: the toast slides in
        layer.now += std::chrono::milliseconds(16);
        layer.frame();
    }
    EXPECT_GT(layer.frame(), resting + 1000u);
    auto next = app::ui_layer_deadline(layer.app, layer.now);
    ASSERT_TRUE(next);
    EXPECT_LE(*next - layer.now, std::chrono::milliseconds(250)) << "its stay is timed by frames";

    // Frames at the pace the layer asks for: it leaves and then rests.
    for (int i = 0; i < 400 && app::ui_layer_deadline(layer.app, layer.now); ++i) {
        layer.now = *app::ui_layer_deadline(layer.app, layer.now);
        layer.frame();
    }
    EXPECT_FALSE(app::ui_layer_deadline(layer.app, layer.now));
    EXPECT_EQ(layer.frame(), resting);
}

TEST(UiLayer, with_no_project_the_start_page_covers_the_space) {
    Layered layer;
    layer.frame();
    EXPECT_TRUE(app::ui_layer_pointer_move(layer.app, 300, 300)) << "the start page fills the space area";
}

TEST(UiLayer, the_pointer_goes_to_the_layer_only_over_its_parts) {
    Layered layer;
    layer.app.project.open.emplace();  // an open project: no start page
    layer.frame();
    EXPECT_TRUE(app::ui_layer_pointer_move(layer.app, 10, 10)) << "the title bar is the layer's";
    EXPECT_FALSE(app::ui_layer_pointer_move(layer.app, 300, 300)) << "the panes below are not";
    layer.app.pointer.x = 300;
    layer.app.pointer.y = 300;
    EXPECT_FALSE(app::ui_layer_button(layer.app, 0, false)) << "a press on a pane is the pane's";
    EXPECT_FALSE(app::ui_layer_button(layer.app, 0, true)) << "and so is its release";

    EXPECT_TRUE(app::ui_layer_pointer_move(layer.app, 10, 10));
    layer.app.pointer.x = 10;
    layer.app.pointer.y = 10;
    EXPECT_TRUE(app::ui_layer_button(layer.app, 0, false));
    // A press held on the layer keeps the pointer there.
    EXPECT_TRUE(app::ui_layer_pointer_move(layer.app, 300, 300));
    layer.app.pointer.x = 300;
    layer.app.pointer.y = 300;
    EXPECT_TRUE(app::ui_layer_button(layer.app, 0, true));
}

// Modifier keys held alone send no key event: a press takes them as they
// stand, as Ctrl or Shift with a click ticks a row.
TEST(UiLayer, a_press_carries_the_modifiers_held) {
    Layered layer;
    layer.app.project.open.emplace();
    layer.frame();
    layer.app.pointer.x = 10;
    layer.app.pointer.y = 10;
    ASSERT_TRUE(app::ui_layer_pointer_move(layer.app, 10, 10));
    const quorl::Ctx& ctx = *layer.app.ui.view.ui;
    struct Case {
        bool shift, control;
        std::uint32_t modifiers;
    };
    for (const Case c : {Case{false, true, quorl::kCtrl}, Case{true, false, quorl::kShift}, Case{false, false, 0u}}) {
        layer.app.terminals.modifiers.shift = c.shift;
        layer.app.terminals.modifiers.control = c.control;
        ASSERT_TRUE(app::ui_layer_button(layer.app, 0, false));
        EXPECT_EQ(ctx.modifiers, c.modifiers);
        ASSERT_TRUE(app::ui_layer_button(layer.app, 0, true));
        layer.frame();
    }
}

TEST(UiLayer, without_a_layer_a_toast_becomes_the_top_bar_notice) {
    app::App app;
    app::show_toast(app, "The layout was not opened", "No such file", 4);
    ASSERT_TRUE(app.ui.notice);
    EXPECT_EQ(*app.ui.notice, "The layout was not opened: No such file");
    EXPECT_FALSE(app::run_ui_layer(app, Clock::now()));
}

namespace {

// Where the layer's last frame drew `text`, in window pixels.
std::optional<std::pair<std::int32_t, std::int32_t>> drawn_at(const app::App& app, std::string_view text) {
    const quorl::Ctx& ctx = *app.ui.view.ui;
    for (const quorl::Node& n : ctx.nodes) {
        if (!(n.flags & quorl::kTextNode) || n.text_start + n.text_length > ctx.text_arena.size()) continue;
        if (std::string_view(ctx.text_arena).substr(n.text_start, n.text_length) == text)
            return std::pair{static_cast<std::int32_t>(n.x + n.w / 2), static_cast<std::int32_t>(n.y + n.h / 2)};
    }
    return std::nullopt;
}

}  // namespace

// The window hands events over one at a time and the views build their
// frame when the queue is empty: on a slow frame a click and the keys typed
// after it arrive together. The click's frame is built before the keys, so
// they go where the click put the keyboard.
TEST(UiLayer, keys_typed_right_after_a_click_go_where_the_click_put_the_keyboard) {
    Layered layer;
    layer.app.project.open.emplace();
    layer.app.project.open->folder = core::path_to_utf8(std::filesystem::temp_directory_path() / "project");
    layer.frame();
    const auto plus = drawn_at(layer.app, "\xee\x84\xbd");  // the title bar's "+"
    ASSERT_TRUE(plus) << "the title bar shows no + button";

    // Pointer move, press and release taken by the layer, with no frame between.
    ASSERT_TRUE(app::ui_layer_pointer_move(layer.app, plus->first, plus->second));
    layer.app.pointer.x = plus->first;
    layer.app.pointer.y = plus->second;
    layer.app.ui.input_unseen = true;
    app::settle_ui_layer(layer.app, layer.now);  // before the press, for the hover
    ASSERT_TRUE(app::ui_layer_button(layer.app, 0, false));
    ASSERT_TRUE(app::ui_layer_button(layer.app, 0, true));
    layer.app.ui.input_unseen = true;
    EXPECT_FALSE(layer.app.ui.overlay.folder_search) << "nothing is open before a frame saw the click";

    app::settle_ui_layer(layer.app, layer.now);
    ASSERT_TRUE(layer.app.ui.overlay.folder_search) << "the click's frame opened the folder search";
    EXPECT_FALSE(layer.app.ui.input_unseen);
    EXPECT_TRUE(layer.app.screen.dirty) << "what that frame changed is painted next";
    EXPECT_TRUE(app::ui_layer_key(layer.app, std::string("a")));
    layer.frame();
    EXPECT_EQ(layer.app.ui.overlay.folder_search->picker.filter, "a");
}

// A frame holds one set of modifiers: Ctrl+A and the letters typed after
// it, arriving before the views built a frame, would all be read with the
// letters' modifiers (no Ctrl) and the text appended to. The key whose
// modifiers differ gets a frame of its own first.
TEST(UiLayer, a_shortcut_and_the_letters_typed_after_it_are_read_with_their_own_modifiers) {
    Layered layer;
    layer.app.project.open.emplace();
    layer.app.project.open->folder = core::path_to_utf8(std::filesystem::temp_directory_path() / "project");
    layer.frame();
    const auto plus = drawn_at(layer.app, "\xee\x84\xbd");
    ASSERT_TRUE(plus);
    ASSERT_TRUE(app::ui_layer_pointer_move(layer.app, plus->first, plus->second));
    layer.app.pointer.x = plus->first;
    layer.app.pointer.y = plus->second;
    layer.frame();
    ASSERT_TRUE(app::ui_layer_button(layer.app, 0, false));
    ASSERT_TRUE(app::ui_layer_button(layer.app, 0, true));
    layer.frame();
    ASSERT_TRUE(layer.app.ui.overlay.folder_search);
    EXPECT_TRUE(app::ui_layer_key(layer.app, std::string("pear")));
    layer.frame();
    ASSERT_EQ(layer.app.ui.overlay.folder_search->picker.filter, "pear");

    // Ctrl+A, then "plum" with Ctrl let go, as the window hands them over
    // (each key settles the layer first), with no frame of their own.
    const auto typed = [&](bool control, std::string text) {
        layer.app.terminals.modifiers.control = control;
        app::settle_ui_layer(layer.app, layer.now);
        EXPECT_TRUE(app::ui_layer_key(layer.app, std::move(text)));
    };
    typed(true, "a");
    typed(false, "p");
    typed(false, "lum");
    layer.frame();
    EXPECT_EQ(layer.app.ui.overlay.folder_search->picker.filter, "plum");
}

TEST(UiLayer, the_window_keys_become_the_views_named_keys) {
    struct Case {
        plat::KeyCode key;
        views::PickerKey named;
    };
    const Case cases[] = {
        {plat::KeyCode::Enter, views::PickerKey::Enter},       {plat::KeyCode::Escape, views::PickerKey::Escape},
        {plat::KeyCode::Space, views::PickerKey::Space},       {plat::KeyCode::Delete, views::PickerKey::Delete},
        {plat::KeyCode::PageDown, views::PickerKey::PageDown}, {plat::KeyCode::F2, views::PickerKey::F2},
        {plat::KeyCode::F5, views::PickerKey::F5},
        // Function keys the views have no use for reach them as Insert, which they ignore.
        {plat::KeyCode::F1, views::PickerKey::Insert},         {plat::KeyCode::F12, views::PickerKey::Insert},
    };
    const app::App app;
    for (const Case& c : cases) {
        const views::KeyEvent event = app::key_event(app, c.key);
        const auto* named = std::get_if<views::PickerKey>(&event.key);
        ASSERT_NE(named, nullptr) << int(c.key);
        EXPECT_EQ(*named, c.named) << int(c.key);
    }
}

// The dump tells a cut by less than a pixel as one: the width shown is
// rounded down and the width needed up, so they never read the same.
TEST(UiLayer, the_view_dump_tells_every_cut_text_with_less_shown_than_needed) {
    quorl::Ctx ctx;
    ctx.ui_scale = 1;
    for (const char* text : {"HTTP clients, websockets", "App"}) {
        const auto start = static_cast<std::uint32_t>(ctx.painted_own_text.size());
        ctx.painted_own_text += text;
        ctx.painted_texts.push_back({10, 20, 172.1f, 16, start, static_cast<std::uint32_t>(std::strlen(text)), true,
                                     std::strcmp(text, "App") == 0 ? 0.0f : 172.8f});
    }
    const std::string dump = app::view_dump_text(ctx, false);
    EXPECT_EQ(dump, "96 28 HTTP clients, websockets\n96 28 App\nopen no\n"
                    "cut 96 28 172 173 \"HTTP clients, websockets\"\n");
}
