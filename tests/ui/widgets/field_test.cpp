// Text fields in headless frames: layout and look by size and density,
// focus events, typing, the clear and password buttons, read-only and
// disabled fields, the caret hand-over and the painting of text, selection
// and caret.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ui/widgets/field.h"

namespace quorl {
namespace {

// The usual frame step. Form::frame takes another one where a test needs seconds to pass in few
// frames.
constexpr float kDt = 1.0f / 60;

// Takes the place of the window: the clipboard and each reported caret rectangle go through the
// pointers into variables of the owner, where a test can read them. Those variables must live as
// long as the hook is in use. An empty optional means that nothing was ever copied.
struct Hook final : ClipboardHook {
    std::optional<std::string>* clipboard;
    std::vector<std::array<float, 4>>* carets;
    Hook(std::optional<std::string>* c, std::vector<std::array<float, 4>>* k) : clipboard(c), carets(k) {}
    void set_clipboard_text(const std::string& t) override { *clipboard = t; }
    std::optional<std::string> get_clipboard_text() override { return *clipboard; }
    void set_cursor(std::uint8_t) override {}
    void set_text_caret(float x, float y, float w, float h) override { carets->push_back({x, y, w, h}); }
    void window_command(std::uint8_t) override {}
    bool is_maximized() override { return false; }
};

// Holds one context, one field labelled "name" and the value the field edits, and builds them
// afresh in every frame. A test sets the options, feeds input, runs frames and then reads text,
// response or the nodes. The hook points at clipboard and carets, so a Form must stay where it was
// made.
struct Form {
    Ctx ctx;
    std::string text;
    TextFieldOptions options;
    bool multiline = false;
    bool search = false;
    std::uint32_t response = 0;
    std::vector<std::uint32_t> events; // response of every frame
    std::optional<std::string> clipboard;
    std::vector<std::array<float, 4>> carets;
    float parent_height = 0; // above 0: the field sits in a column that high
    bool hidden = false;     // the frame draws no field (a dialog closed)

    Form() {
        ctx.window_width = 400;
        ctx.window_height = 300;
        // Keeps animation out of the measured sizes and colours, so that a check need not wait for
        // a transition.
        ctx.theme.motion_scale = 0;
        set_clipboard_hook(ctx, std::make_unique<Hook>(&clipboard, &carets));
    }
    std::uint32_t id() const { return id_from_label(ctx, "name"); }
    // Builds the page with at most one field, where hidden comes before search and search before
    // multiline. A hidden frame still records a response of 0, so events has one entry per frame
    // and can be indexed back from its end.
    void frame(float dt = kDt) {
        begin_frame(ctx, dt);
        Style page;
        page.padding = 20;
        page.width = fill();
        if (parent_height > 0) page.height = fixed(parent_height);
        column(ctx, page);
        if (hidden)
            response = 0;
        else if (search)
            response = search_input(ctx, "name", text, options);
        else if (multiline)
            response = text_area(ctx, "name", text, options);
        else
            response = text_input(ctx, "name", text, options);
        end_container(ctx);
        end_frame(ctx);
        events.push_back(response);
    }
    void frames_of(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // A click takes exactly three frames: press, release and a quiet one. The press is therefore
    // the third entry from the end of events, and tests count on that.
    void click_at(float x, float y) {
        mouse_move(ctx, std::int32_t(x), std::int32_t(y), 1);
        mouse_button(ctx, 0, true, std::int32_t(x), std::int32_t(y), 1);
        frame();
        mouse_button(ctx, 0, false, std::int32_t(x), std::int32_t(y), 1);
        frame();
        frame(); // a frame without button activity releases the pressed widget
    }
    void click_field() {
        // The rectangle comes from a frame already laid out, so at least one frame must have run
        // before this is called.
        Rect r = rect_of(ctx, id());
        click_at(r.x + 20, r.y + r.height / 2);
    }
    // The text is only handed to the context here; the frame that follows lets the focused field
    // take it in. Afterwards response holds the events of that one frame.
    void type(std::string_view s) {
        text_typed(ctx, s, 0);
        frame();
    }
    void press(Key k, std::uint32_t mods = 0) {
        key_press(ctx, k, mods);
        frame();
    }
    // Finds the field's outer box among the nodes of the latest frame. The pointer is good only
    // until the next frame rebuilds them, so fetch it again after each frame.
    const Node* frame_node() const {
        for (const Node& n : ctx.nodes)
            if (n.id == id()) return &n;
        return nullptr;
    }
    // Buttons inside the field: nodes that the field fixed to a small square.
    std::vector<const Node*> squares(float side) const {
        std::vector<const Node*> out;
        for (const Node& n : ctx.nodes)
            if (n.width.kind == SizeKind::Fixed && n.width.value == side && n.height.value == side) out.push_back(&n);
        return out;
    }
};

TEST(TextField, frame_height_and_padding_follow_size_and_density) {
    struct Case {
        std::uint8_t size, density;
        float height, side_padding;
    };
    // Used for its default theme alone, so the expected heights follow the theme's sizes instead
    // of repeating them.
    Ctx probe;
    const float md = probe.theme.sizes[kHeightMd];
    const Case cases[] = {
        {1, 0, probe.theme.sizes[kHeightSm] - 6, 8},
        {2, 0, probe.theme.sizes[kHeightLg] - 8, 8},
        {0, 1, md, 12},
        {0, 2, md + 4, 15},
    };
    for (const Case& c : cases) {
        Form f;
        f.options.size = c.size;
        f.options.density = c.density;
        f.frame();
        f.frame();
        const Node* n = f.frame_node();
        ASSERT_NE(n, nullptr);
        EXPECT_FLOAT_EQ(n->h, c.height) << int(c.size) << "/" << int(c.density);
        EXPECT_FLOAT_EQ(n->padding[kLeft], c.side_padding);
        EXPECT_FLOAT_EQ(n->padding[kRight], c.side_padding);
    }
    // The cases above are relative to the theme; this one pins a real number, 30 - 6 = 24, and so
    // also guards the theme's small height.
    EXPECT_FLOAT_EQ(probe.theme.sizes[kHeightSm] - 6, 24) << "the small compact field is 24 high";
}

TEST(TextField, multi_line_heights) {
    Form fixed_default;
    fixed_default.multiline = true;
    fixed_default.frame();
    EXPECT_FLOAT_EQ(fixed_default.frame_node()->h, 96);

    Form growing;
    growing.multiline = true;
    growing.options.area_height = -1;
    growing.parent_height = 300;
    growing.frame();
    // The page's padding of 20 above and below takes 40 of the 300, and the field fills the other
    // 260.
    EXPECT_FLOAT_EQ(growing.frame_node()->h, 300 - 40);

    Form squeezed;
    squeezed.multiline = true;
    squeezed.options.area_height = -1;
    squeezed.parent_height = 60;
    squeezed.frame();
    // Only 60 - 40 = 20 is left in this parent, but a growing text area never gets lower than 80.
    EXPECT_FLOAT_EQ(squeezed.frame_node()->h, 80);
}

TEST(TextField, label_column_only_with_label_hint_or_error) {
    Form plain;
    plain.frame();
    // Node 1 is the page column. With an error the field gets a column of its own in between,
    // which holds the message too, so its parent is a different node.
    EXPECT_EQ(plain.frame_node()->parent, 1) << "the frame sits directly in the page column";

    Form with_error;
    with_error.options.error = "Name is taken";
    with_error.frame();
    const Node* frame = with_error.frame_node();
    ASSERT_NE(frame, nullptr);
    EXPECT_NE(frame->parent, 1);
    EXPECT_EQ(with_error.ctx.nodes[frame->parent].direction, Direction::Column);
    EXPECT_EQ(frame->border_colour, with_error.ctx.theme.palette[kDanger]);
    bool shown = false;
    for (const Node& n : with_error.ctx.nodes)
        if ((n.flags & kTextNode) &&
            std::string_view(with_error.ctx.text_arena).substr(n.text_start, n.text_length) == "Name is taken")
            shown = n.text_colour == with_error.ctx.theme.palette[kDanger];
    EXPECT_TRUE(shown);
}

TEST(TextField, focus_typing_and_escape_report_their_events_once) {
    Form f;
    f.frame();
    f.frame();
    f.click_field();
    // The press frame focuses the field.
    ASSERT_GE(f.events.size(), 3u);
    // Reads the press frame of click_field, third from the end. The quiet last frame must no
    // longer carry the event.
    EXPECT_TRUE(f.events[f.events.size() - 3] & kFieldFocusGained);
    EXPECT_FALSE(f.events.back() & kFieldFocusGained);

    f.type("hello");
    EXPECT_EQ(f.text, "hello");
    EXPECT_TRUE(f.response & kFieldChanged);
    // In a one-line field Enter submits and leaves the value alone; no line break gets into it.
    f.press(kKeyEnter);
    EXPECT_TRUE(f.response & kFieldSubmitted);
    EXPECT_EQ(f.text, "hello");

    // Escape takes the focus away and reports the loss in the same frame. The next frame must be
    // silent, and typing then goes nowhere.
    f.press(kKeyEscape);
    EXPECT_TRUE(f.response & kFieldFocusLost);
    f.frame();
    EXPECT_FALSE(f.response & kFieldFocusLost);
    f.type("x");
    EXPECT_EQ(f.text, "hello") << "an unfocused field takes no typing";
}

TEST(TextField, multi_line_enter_inserts_and_ctrl_enter_submits) {
    Form f;
    f.multiline = true;
    // Autofocus gives the field the focus in its first frame, so typing works without a click.
    f.options.autofocus = true;
    f.frame();
    f.type("a");
    f.press(kKeyEnter);
    EXPECT_FALSE(f.response & kFieldSubmitted);
    EXPECT_EQ(f.text, "a\n");
    f.press(kKeyEnter, kCtrl);
    EXPECT_TRUE(f.response & kFieldSubmitted);
    EXPECT_EQ(f.text, "a\n");
}

// A field that selects its value when it shows selects the whole of it each
// time it shows again, whatever was typed or selected the time before.
TEST(TextField, a_field_shown_again_selects_its_whole_value_again) {
    struct Case {
        std::string first, typed_first, again, typed, result;
    };
    // The value is replaced while the field is hidden. In the first case the caret was left at 2
    // after "Bo"; had that state been kept, typing Z would give "BoZ Renn". With everything
    // selected again, Z replaces the whole value.
    for (const Case& c : {Case{"", "Bo", "Bo Renn", "Z", "Z"}, Case{"Bo Renn", "", "Bo Renn", "Z", "Z"},
                          Case{"Ann", "x", "Ada Lovelace", "Q", "Q"}}) {
        Form f;
        f.options.autofocus = true;
        f.options.select_on_autofocus = true;
        f.text = c.first;
        f.frame();
        if (!c.typed_first.empty()) f.type(c.typed_first);
        f.hidden = true;
        // The field has to be missing from whole frames, since it is its coming back that triggers
        // the new selection.
        f.frames_of(2);
        f.text = c.again;
        f.hidden = false;
        f.frame();
        f.type(c.typed);
        EXPECT_EQ(f.text, c.result) << c.again << " after " << c.first << c.typed_first;
    }
}

TEST(TextField, search_clear_button_empties_and_keeps_focus) {
    Form f;
    f.search = true;
    f.frame();
    f.frame();
    EXPECT_TRUE(f.squares(22).empty()) << "no clear button without text";
    f.click_field();
    f.type("query");
    // The clear button depends on the text, so one more frame is run before its position is read.
    f.frame();
    ASSERT_EQ(f.squares(22).size(), 1u);
    const Node* clear = f.squares(22)[0];
    // Half of 22 is 11, the middle of the button. Both coordinates are worked out before click_at
    // runs its frames, after which the node pointer is stale.
    f.click_at(clear->x + 11, clear->y + 11);
    EXPECT_EQ(f.text, "");
    bool changed = false;
    // Looks at the three frames of the click together, so the test does not depend on which of
    // them reports the change.
    for (std::size_t i = f.events.size() - 3; i < f.events.size(); ++i) changed |= (f.events[i] & kFieldChanged) != 0;
    EXPECT_TRUE(changed);
    EXPECT_EQ(f.ctx.focused_id, f.id());
    f.frame();
    EXPECT_TRUE(f.squares(22).empty());
}

TEST(TextField, password_eye_reveals_and_copy_waits_for_it) {
    Form f;
    f.options.password = true;
    f.options.autofocus = true;
    f.frame();
    f.type("secret");
    // Select all and copy are tried while the value is hidden. The clipboard optional must stay
    // without a value, which is stricter than finding an empty string in it.
    f.press(kKeyA, kCtrl);
    f.press(kKeyC, kCtrl);
    EXPECT_FALSE(f.clipboard.has_value()) << "a hidden password is not copied";

    ASSERT_EQ(f.squares(26).size(), 1u);
    const Node* eye = f.squares(26)[0];
    f.click_at(eye->x + 13, eye->y + 13);
    EXPECT_TRUE(state<TextEditState>(f.ctx, f.id()).revealed);
    // After the click on the eye the field is clicked again, so the keys that follow are sure to
    // reach it.
    f.click_field();
    EXPECT_EQ(f.ctx.focused_id, f.id());
    f.press(kKeyA, kCtrl);
    EXPECT_EQ(state<TextEditState>(f.ctx, f.id()).anchor, 0u);
    // The selection runs from 0 to 6, the length of "secret", so the copy below takes the whole
    // value.
    EXPECT_EQ(state<TextEditState>(f.ctx, f.id()).cursor, 6u);
    f.press(kKeyC, kCtrl);
    EXPECT_EQ(f.clipboard, std::optional<std::string>("secret"));
}

TEST(TextField, read_only_selects_and_copies_but_never_changes) {
    Form f;
    f.text = "fixed";
    f.options.read_only = true;
    f.options.autofocus = true;
    f.frame();
    f.type("x");
    f.press(kKeyBackspace);
    f.press(kKeyA, kCtrl);
    // Cutting is tried with the whole value selected, the case where it would remove the most. The
    // selection outlives it, since the copy below still yields all of "fixed".
    f.press(kKeyX, kCtrl);
    EXPECT_EQ(f.text, "fixed");
    f.press(kKeyC, kCtrl);
    EXPECT_EQ(f.clipboard, std::optional<std::string>("fixed"));
}

TEST(TextField, disabled_is_dimmed_takes_no_focus_and_drops_it) {
    Form f;
    f.frame();
    f.frame();
    f.click_field();
    ASSERT_EQ(f.ctx.focused_id, f.id());
    f.options.disabled = true;
    // One frame is enough for a field that becomes disabled to give up the focus, and it reports
    // the loss just as Escape does.
    f.frame();
    EXPECT_NE(f.ctx.focused_id, f.id());
    EXPECT_TRUE(f.response & kFieldFocusLost);
    const Node* n = f.frame_node();
    EXPECT_TRUE(n->flags & kDisabledLook) << "drawn dimmed";
    EXPECT_EQ(n->background, f.ctx.theme.palette[kSunken]);
    // The same click that focused the field at the start must now do nothing.
    f.click_field();
    EXPECT_NE(f.ctx.focused_id, f.id());
}

TEST(TextField, focused_field_hands_the_caret_to_the_window_and_blinks) {
    Form f;
    f.options.autofocus = true;
    f.frame();
    f.frame();
    // The text area inside the frame has an id of its own, made from the field's id and a key. The
    // caret's top and height are compared with this area and not with the padded outer box.
    Rect area = rect_of(f.ctx, f.id() ^ kTextAreaKey);
    ASSERT_FALSE(f.carets.empty());
    const auto& c = f.carets.back();
    EXPECT_FLOAT_EQ(c[1], area.y);
    EXPECT_FLOAT_EQ(c[3], area.height);
    // A positive delay asks for another frame after that time, so a blinking caret does not need a
    // redraw at full rate.
    EXPECT_GT(f.ctx.repaint_delay, 0.0f);
    EXPECT_LE(f.ctx.repaint_delay, kCaretRepaint);

    struct Blink {
        double t;
        bool lit;
    };
    // These times fit a change every 0.53 s: 9.01 is 17 steps, an odd number, so the caret is
    // dark, and 1.06 is 2 steps, so it is lit. 60 s would be 113 steps and dark, but by then the
    // blinking has ended and the caret stays lit.
    const Blink blinks[] = {{0, true}, {0.49, true}, {0.53, false}, {0.7, false}, {1.06, true}, {9.01, false}, {10, true}, {60, true}};
    for (const Blink& b : blinks) EXPECT_EQ(caret_visible(b.t), b.lit) << b.t;
}

// A window left with a focused field must come to rest: after a while
// without edits the caret stays lit and asks for no more frames.
TEST(TextField, caret_stops_blinking_and_asks_for_no_frame_after_a_while_untouched) {
    Form f;
    f.options.autofocus = true;
    f.frame();
    f.frame();
    ASSERT_GT(f.ctx.repaint_delay, 0.0f) << "a fresh caret blinks";
    // 50 steps of 0.25 s make 12.5 s without an edit, past the end of the blinking, and take far
    // fewer frames than the usual step would.
    for (int i = 0; i < 50; ++i) {
        f.frame(0.25f);
    }
    ASSERT_EQ(f.ctx.focused_id, f.id());
    // A negative delay means that no timed frame is wanted. The check below asks the function
    // behind it directly: it returns no value for this much time since the caret was reset.
    EXPECT_LT(f.ctx.repaint_delay, 0.0f) << "no frame asked for once the caret has stopped blinking";
    EXPECT_FALSE(caret_repaint_delay(f.ctx.time - f.ctx.caret_reset_time).has_value());
    // A key starts it blinking again.
    f.type("x");
    EXPECT_GT(f.ctx.repaint_delay, 0.0f);
}

// Rounded boxes painted into the draw lists since `from`, as widths.
std::vector<float> box_widths(const Ctx& ctx, std::size_t from) {
    std::vector<float> out;
    for (std::size_t i = from; i + 3 < ctx.draw.vertices.size(); i += 4) {
        const DrawVertex& v = ctx.draw.vertices[i];
        if (std::lround(v.params[1]) == int(DrawKind::RoundedBox)) out.push_back(v.half[0] * 2);
    }
    return out;
}

TEST(EditPaint, selection_over_an_empty_row_shows_a_stub_and_hides_the_caret) {
    Ctx ctx;
    ctx.window_width = 400;
    ctx.window_height = 300;
    begin_frame(ctx, kDt);
    std::int32_t node = new_node(ctx, 0);
    Node& n = ctx.nodes[node];
    // No layout runs in this test, so the node gets its rectangle by hand before the paint call
    // uses it.
    n.x = 10, n.y = 10, n.w = 300, n.h = 100;

    EditPaint p;
    p.text = "ab\n\ncd";
    // Each row gives the start and end of its text without the line break. In "ab\n\ncd" the
    // breaks are at 2 and 3, so the rows are 0 to 2, the empty 3 to 3, and 4 to 6.
    p.rows = {{0, 2, 0}, {3, 3, 0}, {4, 6, 0}};
    p.multiline = true;
    p.focused = true;
    // From 1 to 5 the selection covers b, both line breaks and c, so it touches all three rows,
    // and the middle one has no glyph that could give its box a width.
    p.anchor = 1;
    p.cursor = 5;
    p.size = 13;
    p.row_height = 20;
    p.text_colour = p.caret_colour = p.selection_colour = rgba(1, 2, 3);
    std::size_t before = ctx.draw.vertices.size();
    paint_edit_text(ctx, node, p);
    std::vector<float> widths = box_widths(ctx, before);
    ASSERT_EQ(widths.size(), 3u) << "one selection box per row, no caret";
    EXPECT_NEAR(widths[1], 4, 0.01) << "the empty row's stub";
    EXPECT_GT(widths[0], 4);

    // Unfocused: neither selection nor caret.
    p.focused = false;
    before = ctx.draw.vertices.size();
    paint_edit_text(ctx, node, p);
    EXPECT_TRUE(box_widths(ctx, before).empty());

    // Focused with an empty selection: the caret alone, 1.5 wide.
    p.focused = true;
    // With anchor and cursor equal nothing is selected, and only then is the caret painted.
    p.anchor = p.cursor;
    before = ctx.draw.vertices.size();
    paint_edit_text(ctx, node, p);
    widths = box_widths(ctx, before);
    ASSERT_EQ(widths.size(), 1u);
    EXPECT_NEAR(widths[0], 1.5, 0.01);
    end_frame(ctx);
}

TEST(EditPaint, a_placeholder_wider_than_the_field_stays_inside_it) {
    for (bool multiline : {false, true}) {
        Ctx ctx;
        ctx.window_width = 400;
        ctx.window_height = 300;
        begin_frame(ctx, kDt);
        std::int32_t node = new_node(ctx, 0);
        Node& n = ctx.nodes[node];
        n.x = 10, n.y = 10, n.w = 120, n.h = 40;

        EditPaint p;
        p.placeholder = "Describe the work. It waits in the backlog until a coding agent is installed";
        p.multiline = multiline;
        // An empty value still has one row, from 0 to 0.
        p.rows = {{0, 0, 0}};
        p.size = 13;
        p.row_height = 20;
        p.placeholder_colour = rgba(1, 2, 3);
        std::size_t before = ctx.draw.vertices.size();
        paint_edit_text(ctx, node, p);
        ASSERT_GT(ctx.draw.vertices.size(), before);
        float right = 0;
        for (std::size_t i = before; i < ctx.draw.vertices.size(); ++i)
            right = std::max(right, ctx.draw.vertices[i].pos[0]);
        // Takes the rightmost vertex of all that was drawn. The node ends at 10 + 120 = 130, and
        // half a pixel is allowed for glyph edges.
        EXPECT_LE(right, n.x + n.w + 0.5f) << (multiline ? "text area" : "one-line field");
        const std::size_t drawn = ctx.draw.vertices.size() - before;
        before = ctx.draw.vertices.size();
        // Draws the same text again at the same width as a yardstick. Glyphs take equal numbers of
        // vertices, so comparing vertex counts compares how much text is shown.
        draw_text_fit(ctx, p.font, p.size, n.x, n.y, n.w, p.placeholder_colour, *p.placeholder, false);
        // One line: as many glyphs as the fitted text with its ellipsis; a
        // text area wraps it over its two rows, so more of it shows.
        if (multiline) EXPECT_GT(drawn, ctx.draw.vertices.size() - before);
        else EXPECT_EQ(drawn, ctx.draw.vertices.size() - before);
        end_frame(ctx);
    }
}

TEST(EditPaint, selection_colour_follows_the_accent_preset) {
    Ctx plain;
    Colour c = selection_colour(plain);
    // Alpha must match exactly, at 71 of 255 or about 28 percent, so that text under the selection
    // stays readable. The colour channels may be off by up to 3, which leaves room for rounding.
    EXPECT_EQ(alpha_of(c), 71);
    EXPECT_NEAR(red_of(c), 0x3a, 3);
    EXPECT_NEAR(green_of(c), 0x84, 3);
    EXPECT_NEAR(blue_of(c), 0xca, 3);
    EXPECT_EQ(caret_colour(plain), plain.theme.palette[kText]);
}

} // namespace
} // namespace quorl

namespace quorl {
namespace {

TEST(BoundInputs, toggle_flips_its_value_once_per_click_and_choice_writes_the_index) {
    Ctx ctx;
    ctx.window_width = 400;
    ctx.window_height = 200;
    ctx.theme.motion_scale = 0;
    bool on = false, flipped = false;
    std::int32_t picked = 0;
    const std::string_view items[] = {"Day", "Week", "Month"};
    bool chose = false;
    // Both widgets write straight into the captured variables and return whether they changed them
    // in this frame. flipped and chose are assigned anew each frame, so they show the latest frame
    // only.
    auto frame = [&] {
        begin_frame(ctx, kDt);
        Style page;
        page.padding = 10;
        page.gap = 10;
        column(ctx, page);
        flipped = toggle(ctx, "Wrap lines", on);
        chose = choice(ctx, "range", items, picked);
        end_container(ctx);
        end_frame(ctx);
    };
    frame();
    frame();
    // The switch has its own id, made from the label's id and kSwitchSalt, so its rectangle is
    // looked up under that one.
    Rect r = rect_of(ctx, id_from_label(ctx, "Wrap lines") ^ kSwitchSalt);
    ASSERT_GT(r.width, 0);
    auto x = std::int32_t(r.x + 8), y = std::int32_t(r.y + r.height / 2);
    mouse_move(ctx, x, y, 1);
    mouse_button(ctx, 0, true, x, y, 1);
    frame();
    mouse_button(ctx, 0, false, x, y, 1);
    frame();
    // The change comes with the release. One frame later the result is false again while the value
    // stays true, so a caller can act on the result without acting twice.
    EXPECT_TRUE(flipped);
    EXPECT_TRUE(on);
    frame();
    EXPECT_FALSE(flipped);
    EXPECT_TRUE(on);

    // Items are counted from 0, so index 2 is "Month", the same number that picked must hold
    // afterwards.
    Rect month = rect_of(ctx, strip_item_id(id_from_label(ctx, "range"), 2));
    ASSERT_GT(month.width, 0);
    x = std::int32_t(month.x + month.width / 2), y = std::int32_t(month.y + month.height / 2);
    mouse_move(ctx, x, y, 1);
    // A frame with the pointer over the item and no button down comes first, so hovering is
    // settled before the press.
    frame();
    mouse_button(ctx, 0, true, x, y, 1);
    frame();
    mouse_button(ctx, 0, false, x, y, 1);
    frame();
    EXPECT_TRUE(chose);
    EXPECT_EQ(picked, 2);
}

} // namespace
} // namespace quorl
