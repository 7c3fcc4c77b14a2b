#include "space/zen/alert.h"

#include <gtest/gtest.h>

#include "space/zen/alertwindow.h"

TEST(AlertCard, texts_name_the_agent_the_pane_and_who_else_waits) {
    struct Case {
        zen::AlertKind kind;
        const char* agent;
        std::optional<std::string_view> space;
        std::size_t others;
        const char* title;
        const char* second;
        std::optional<std::string> third;
    };
    const Case cases[] = {
        {zen::AlertKind::NeedsYou, "Claude", std::nullopt, 0, "Claude needs you", "api", std::nullopt},
        {zen::AlertKind::Done, "Codex", std::nullopt, 0, "Codex is done", "api", std::nullopt},
        {zen::AlertKind::Done, "Claude", "Side work", 2, "Claude is done", "api \u00b7 Side work", "2 more waiting"},
    };
    for (const Case& c : cases) {
        const zen::AlertTexts texts = zen::alert_texts(c.kind, c.agent, "api", c.space, c.others);
        EXPECT_EQ(texts.title, c.title);
        EXPECT_EQ(texts.second, c.second);
        EXPECT_EQ(texts.third, c.third);
    }
}

TEST(AlertCard, more_waiting_counts_the_other_agents_that_wait_not_idle_panes) {
    using agents::AgentKind;
    const std::vector<zen::TerminalFacts> terminals = {
        {1, false, true, AgentKind::ClaudeCode, true, false},  // the alert's own
        {2, false, false, AgentKind::None, false, false},      // reported waiting through the pipe
        {3, false, true, AgentKind::None, false, false},       // a plain terminal's bell: not an agent
        {4, false, true, AgentKind::Codex, false, false},      // an agent pane's bell
        {5, false, false, AgentKind::ClaudeCode, true, true},  // an agent at work
        {6, true, false, AgentKind::None, false, false},       // closing
        {7, false, false, AgentKind::None, false, false},      // reported busy
        {8, false, false, AgentKind::None, false, false},      // an idle plain terminal
    };
    const std::map<std::uint64_t, bool> busy = {{2, false}, {6, false}, {7, true}};
    EXPECT_EQ(zen::other_agents_waiting(busy, terminals, 1), 2u);  // 2 and 4
    EXPECT_EQ(zen::other_agents_waiting(busy, terminals, 4), 2u);  // 1 and 2
}

TEST(AlertCard, the_card_keeps_its_size_and_shows_its_icon_outside_zen) {
    zen::AlertFaces faces = zen::load_alert_faces(1.5f);
    const zen::AlertTexts two = zen::alert_texts(zen::AlertKind::NeedsYou, "Claude", "a pane", std::nullopt, 0);
    const zen::AlertCard card = zen::paint_alert_card(faces, two, zen::AlertKind::NeedsYou, false, false);
    EXPECT_EQ(card.width, 510);
    EXPECT_EQ(card.icon_size, 57);
    const auto at = [&](const zen::AlertCard& c, int x, int y) { return c.pixels[static_cast<std::size_t>(y) * c.width + x]; };
    // The icon square's corner area inside its rounding is the orange accent.
    EXPECT_EQ(at(card, card.icon_x + 20, card.icon_y + 4), 0xFFFF9F0Au);
    // Its exclamation mark is white in the middle of the square.
    EXPECT_EQ(at(card, card.icon_x + card.icon_size / 2, card.icon_y + card.icon_size / 2 - 4), 0xFFFFFFFFu);
    // The card around the texts is clear: the window's own frame shows there.
    EXPECT_EQ(at(card, card.width - 2, card.height - 2), 0u);

    const zen::AlertCard zen_card = zen::paint_alert_card(faces, two, zen::AlertKind::NeedsYou, false, true);
    EXPECT_EQ(at(zen_card, card.icon_x + 20, card.icon_y + 4), 0u);

    const zen::AlertTexts three = zen::alert_texts(zen::AlertKind::Done, "Claude", "a pane", std::nullopt, 1);
    const zen::AlertCard taller = zen::paint_alert_card(faces, three, zen::AlertKind::Done, true, false);
    EXPECT_GE(taller.height, card.height);
    // Dark text on a light theme: some title pixel is dark and opaque.
    bool dark_text = false;
    for (std::uint32_t p : taller.pixels)
        if ((p >> 24) == 255 && (p & 0xFFFFFF) == 0x111111) dark_text = true;
    EXPECT_TRUE(dark_text);
}

TEST(AlertCard, the_close_button_takes_its_colours_from_the_look_and_the_pointer) {
    zen::AlertFaces faces = zen::load_alert_faces(1.0f);
    struct Case {
        bool highlighted, light;
        std::uint32_t ring, inner;
    };
    const Case cases[] = {
        {false, false, 0x5E5E60, 0x2C2C2E},
        {true, false, 0x7A7A7C, 0x48484A},
        {false, true, 0xBEBEBE, 0xF7F7F7},
        {true, true, 0xA4A4A4, 0xE2E2E2},
    };
    for (const Case& c : cases) {
        const std::vector<std::uint32_t> button = zen::paint_alert_close_button(faces, c.highlighted, c.light);
        ASSERT_EQ(button.size(), 22u * 22u);
        const auto at = [&](int x, int y) { return button[static_cast<std::size_t>(y) * 22 + x]; };
        EXPECT_EQ(at(0, 0), 0u);                          // outside the disc
        // The ring is one anti-aliased pixel wide: its top edge is near its colour.
        const std::uint32_t edge = at(11, 1);
        EXPECT_GE(edge >> 24, 240u);
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(double((edge >> shift) & 0xFF), double((c.ring >> shift) & 0xFF), 8) << c.highlighted << c.light;
        EXPECT_EQ(at(4, 11), 0xFF000000u | c.inner);      // the inner disc, left of the cross
        // The cross: some pixel near the middle is neither ring nor inner colour.
        bool glyph = false;
        for (int y = 7; y < 15; ++y)
            for (int x = 7; x < 15; ++x)
                if ((at(x, y) & 0xFFFFFF) != c.inner) glyph = true;
        EXPECT_TRUE(glyph) << c.highlighted << c.light;
    }
}
