// The card panel over the code map: which cards a card is related to, the
// columns by the panel's width, the composer's rows, limit and send, the
// build block's buttons, and what a question about a card does to the
// terminals of the open space.
#include "space/tasks/cardpanel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "space/tasks/handler.h"
#include "tests/core/project_fixture.h"
#include "tests/ui/page_screen.h"
#include "ui/widgets/composer.h"

namespace {

using tasks::BoardCard;
using tasks::BoardState;
using tasks::CardLink;
using tasks::CardType;

BoardCard card(std::string key, CardType type) {
    BoardCard c;
    c.key = std::move(key);
    // The title is what follows the last slash, or what follows the two-character prefix when
    // there is none: "c:src/a.ts" gives "a.ts" and "f:7" gives "7".
    c.title = c.key.substr(c.key.rfind('/') == std::string::npos ? 2 : c.key.rfind('/') + 1);
    c.card = type;
    c.kind = type == CardType::Feature ? tasks::kNoKind : 6;
    c.side = 0;
    // Reads the digits after the prefix, so "f:7" becomes 7. A feature key without digits there
    // would make std::stoul throw.
    if (type == CardType::Feature) c.number = std::uint32_t(std::stoul(c.key.substr(2)));
    return c;
}

// The feature's number 7 matches the card key "f:7", which is how the two belong together. The map
// starts without imports or ties, so a test adds just the edges it needs.
BoardState map_of_four() {
    BoardState map;
    map.cards = {card("c:src/a.ts", CardType::Code), card("c:src/b.ts", CardType::Code),
                 card("c:src/c.ts", CardType::Code), card("f:7", CardType::Feature)};
    map.features = {{7, "Login", "Sign in with a mail", tasks::FeatureStage::Draft}};
    return map;
}

TEST(CardLinks, FollowImportsThenTiesEachOtherCardOnceAndOnlyCardsOfTheMap) {
    struct Case {
        const char* what;
        std::vector<tasks::MapLink> imports, ties;
        std::vector<CardLink> links;
    };
    // Every case asks about a.ts. An import runs from the card that uses to the card that is used,
    // so {b, a} lists b as "used by" and {a, c} lists c as "uses". Imports come before ties in the
    // result, even where the tie to f:7 is the first tie given.
    const std::vector<Case> cases = {
        {"its own import and tie add nothing", {{"c:src/a.ts", "c:src/a.ts"}}, {{"c:src/a.ts", "c:src/a.ts"}}, {}},
        {"both directions give one link, the first edge's",
         {{"c:src/b.ts", "c:src/a.ts"}, {"c:src/a.ts", "c:src/b.ts"}},
         {},
         {{"c:src/b.ts", tasks::kRelationUsedBy}}},
        {"an import and a tie to the same card give the import",
         {{"c:src/a.ts", "c:src/c.ts"}},
         {{"f:7", "c:src/a.ts"}, {"c:src/a.ts", "c:src/c.ts"}},
         {{"c:src/c.ts", tasks::kRelationUses}, {"f:7", tasks::kRelationLinked}}},
        {"ends that are no card are skipped",
         {{"c:src/a.ts", "c:gone.ts"}, {"c:src/a.ts", "c:src/b.ts"}},
         {{"f:99", "c:src/a.ts"}},
         {{"c:src/b.ts", tasks::kRelationUses}}},
        {"edges between other cards are skipped", {{"c:src/b.ts", "c:src/c.ts"}}, {{"f:7", "c:src/b.ts"}}, {}},
    };
    for (const Case& c : cases) {
        // A fresh map for each case keeps the edges of one out of the next.
        BoardState map = map_of_four();
        map.imports = c.imports;
        map.links = c.ties;
        EXPECT_EQ(tasks::card_links(map, "c:src/a.ts"), c.links) << c.what;
    }
}

// One panel `width` wide filling the window.
struct PanelScreen {
    quorl::Ctx ctx;
    BoardState map = map_of_four();
    std::string key = "c:src/a.ts";
    std::vector<tasks::AgentChoice> agents = {{"api", "Claude Code"}};
    std::optional<std::string> agent_name = std::string("Claude Code");
    std::uint8_t phase = 0;
    bool builds = true;
    tasks::CardPanelState state;
    tasks::PageActions actions;
    float height = 300;

    explicit PanelScreen(int width) {
        ctx.window_width = width;
        ctx.window_height = 400;
        // Turns animation off, so that sizes and positions settle within the few frames a test
        // draws.
        ctx.theme.motion_scale = 0;
    }
    // The inputs are filled again from the fields on each call, so a test can change the key, the
    // agents or the phase between frames and see the same state drawn with them.
    void frame() {
        quorl::begin_frame(ctx, 1.0f / 60);
        quorl::Style root;
        root.width = quorl::fill();
        root.height = quorl::fill();
        quorl::column(ctx, root);
        tasks::CardPanelInputs in;
        in.map = &map;
        in.key = key;
        in.width = float(ctx.window_width);
        in.height = height;
        in.agents = agents;
        in.build.offered = builds;
        in.build.agent_name = agent_name;
        // Gives the same phase for whatever feature is asked about, and reads the field when
        // called, not when set.
        in.build.phase = [this](std::uint32_t) { return phase; };
        tasks::card_panel(ctx, in, state, actions);
        quorl::end_container(ctx);
        quorl::end_frame(ctx);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    bool shows(std::string_view text) const { return quorl::testing::find_text(ctx, text) != nullptr; }
    void focus_composer() {
        // The text area's id is the composer's id combined with a fixed key, so focus has to go to
        // that id and not to the composer's own. Two frames let the request take effect.
        quorl::request_focus(ctx, quorl::id_from_label(ctx, "card-composer") ^ quorl::kComposerAreaKey);
        frames(2);
    }
    // The send button's tooltip, after hovering it a while.
    bool send_reads(std::string_view label) {
        // The button's place comes from a frame already drawn, so at least one frame must come
        // before this call.
        const quorl::Rect send = quorl::rect_of(
            ctx, quorl::id_from_label(ctx, "card-composer") ^ quorl::kComposerButtonKey);
        quorl::mouse_move(ctx, std::int32_t(send.x + send.width / 2), std::int32_t(send.y + send.height / 2), 1);
        // Waits for the tooltip's delay, up to 90 frames of 1/60 second, or 1.5 seconds, and stops
        // as soon as the label shows.
        for (int i = 0; i < 90 && !shows(label); ++i) frame();
        return shows(label);
    }
    void type(std::string_view text) {
        // Sends the text in pieces of up to 200 bytes with a frame after each; 8005 characters
        // take 41 pieces. Cutting by bytes suits the ASCII text typed here.
        for (std::size_t at = 0; at < text.size(); at += 200) {
            quorl::text_typed(ctx, text.substr(at, 200), 0);
            frame();
        }
    }
    // Press and release get a frame each, so the panel sees the key go down and come up, and no
    // key stays held for the next step.
    void key_press(quorl::Key k, std::uint32_t modifiers) {
        quorl::key_press(ctx, k, modifiers);
        frame();
        quorl::key_release(ctx, k, modifiers);
        frame();
    }
};

TEST(CardPanelFrames, TheWidthChoosesOneTwoOrThreeColumns) {
    struct Case {
        int width;
        tasks::PanelColumns columns;
        bool tabs, details, related_column;
    };
    // Both limits are tried on either side: 559 and 560 for the second column, 879 and 880 for the
    // third.
    const Case cases[] = {
        {559, tasks::PanelColumns::One, false, false, false},
        {560, tasks::PanelColumns::Two, true, true, false},
        {879, tasks::PanelColumns::Two, true, true, false},
        {880, tasks::PanelColumns::Three, false, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tasks::panel_columns(float(c.width)), c.columns) << c.width;
        PanelScreen panel(c.width);
        panel.map.imports = {{"c:src/a.ts", "c:src/b.ts"}};
        panel.frames(3);
        EXPECT_EQ(panel.shows("Details"), c.tabs) << c.width;
        // The same words serve as a tab's label in two columns and as the heading of a column in
        // three, so they are missing only in the narrow layout.
        EXPECT_EQ(panel.shows("Related 1"), c.tabs || c.related_column) << c.width;
        EXPECT_EQ(panel.shows("src/a.ts"), c.details) << c.width;
        // The only import runs from a.ts to b.ts, which makes one use and no user.
        EXPECT_EQ(panel.shows("Uses 1 · used by 0"), c.details) << c.width;
        // In two columns the related cards wait behind their tab, so b.ts is not drawn until the
        // third column exists.
        EXPECT_EQ(panel.shows("b.ts"), c.related_column) << c.width;
        EXPECT_TRUE(panel.shows("a.ts")) << c.width;  // the title
        const quorl::Rect composer = quorl::rect_of(panel.ctx, quorl::id_from_label(panel.ctx, "card-composer"));
        EXPECT_GT(composer.width, 0) << c.width;
        const quorl::Rect frame = quorl::rect_of(panel.ctx, quorl::id_from_label(panel.ctx, "card-panel"));
        EXPECT_FLOAT_EQ(frame.width, float(c.width));
        // The height is the one passed in, 300, not the window's 400.
        EXPECT_FLOAT_EQ(frame.height, 300);
    }
}

TEST(CardPanelFrames, AKeyThatNamesNoCardLeavesAnEmptyFrameAndCloseRaisesTheRequest) {
    PanelScreen panel(700);
    panel.key = "c:gone.ts";
    panel.frames(2);
    EXPECT_GT(quorl::rect_of(panel.ctx, quorl::id_from_label(panel.ctx, "card-panel")).height, 0);
    EXPECT_FALSE(panel.shows("Details"));
    // An element that was not drawn has a rectangle of zero width, so this shows that the composer
    // is absent.
    EXPECT_EQ(quorl::rect_of(panel.ctx, quorl::id_from_label(panel.ctx, "card-composer")).width, 0);

    // The same panel must recover once its key names a card again.
    panel.key = "c:src/a.ts";
    panel.frames(2);
    EXPECT_TRUE(panel.shows("Related 0"));
    const quorl::Rect close =
        quorl::rect_of(panel.ctx, quorl::icon_button_id(panel.ctx, "\xEE\x86\xB2", std::string_view("Close (Esc)")));
    ASSERT_GT(close.width, 0);
    quorl::mouse_move(panel.ctx, std::int32_t(close.x + 4), std::int32_t(close.y + 4), 1);
    panel.frame();
    quorl::mouse_button(panel.ctx, 0, true, std::int32_t(close.x + 4), std::int32_t(close.y + 4), 1);
    panel.frame();
    quorl::mouse_button(panel.ctx, 0, false, std::int32_t(close.x + 4), std::int32_t(close.y + 4), 1);
    panel.frame();
    // Closing goes into the state as a request and not into the list of actions, so whoever owns
    // the panel has to look for it there.
    EXPECT_TRUE(panel.state.details.close_request);
}

TEST(CardComposer, RowsFollowTheHeightFromOneToTen) {
    struct Case {
        float h;
        bool chips;
        std::int32_t rows;
    };
    // The result stays between 1 and 10 whatever the height: 0 still gives one row and 1000 gives
    // ten. Chips take room from the text: at height 144 they bring four rows down to two.
    const Case cases[] = {{100, false, 1}, {284, false, 10}, {1000, false, 10}, {0, false, 1},
                          {144, false, 4}, {144, true, 2},   {120, true, 1},    {83.9f, false, 1}};
    for (const Case& c : cases) EXPECT_EQ(tasks::composer_rows(c.h, c.chips), c.rows) << c.h << " " << c.chips;
}

TEST(CardComposerFrames, TextStopsAt8000CharactersAndSendAsksTheChosenAgent) {
    PanelScreen panel(700);
    panel.agents.push_back({"web", "Codex"});
    panel.state.composer.agent = 5;  // past the list: the last one
    panel.frames(2);
    // Index 5 is brought back to 1, the last of the two agents, and the corrected value is stored
    // in the state, so sending uses it too.
    EXPECT_EQ(panel.state.composer.agent, 1);
    EXPECT_TRUE(panel.send_reads("Send (Enter)"));
    panel.focus_composer();
    panel.type(std::string(8005, 'x'));
    // Five characters more than the limit were typed; they must be dropped and not kept for
    // sending.
    EXPECT_EQ(panel.state.composer.prompts["c:src/a.ts"].text.size(), tasks::kCardPromptChars);

    panel.state.composer.prompts["c:src/a.ts"].text = "  Why so big?  ";
    // The pending list names no card. The frame drawn before Enter lets the composer on screen
    // take the picture in, so it goes out with this question.
    panel.state.composer.pending.push_back({tasks::AttachmentKind::Picture, "/tmp/shot.png"});
    panel.frame();
    panel.key_press(quorl::kKeyEnter, 0);
    ASSERT_EQ(panel.actions.size(), 1u);
    const auto& ask = std::get<tasks::page::AskAboutCard>(panel.actions[0]);
    EXPECT_EQ(ask.card, "c:src/a.ts");
    // The spaces around the text are removed on sending, while those between the words stay.
    EXPECT_EQ(ask.text, "Why so big?");
    EXPECT_EQ(ask.attachments, (std::vector<tasks::Attachment>{{tasks::AttachmentKind::Picture, "/tmp/shot.png"}}));
    EXPECT_EQ(ask.agent, 1);
    // Text and attachments are both cleared after sending, so another Enter cannot send the same
    // question again.
    EXPECT_TRUE(panel.state.composer.prompts["c:src/a.ts"].text.empty());
    EXPECT_TRUE(panel.state.composer.prompts["c:src/a.ts"].attachments.empty());
}

TEST(CardComposerFrames, EachCardKeepsItsTextAndWithoutAgentsNothingIsSent) {
    PanelScreen panel(700);
    panel.agents.clear();
    panel.frames(2);
    EXPECT_TRUE(panel.send_reads("Set up a coding agent first"));
    panel.focus_composer();
    panel.type("What does it do?");
    panel.key_press(quorl::kKeyEnter, 0);
    // Enter without an agent raises no action, and the check of a.ts below shows that the text is
    // kept too, so the user does not lose it.
    EXPECT_TRUE(panel.actions.empty());
    panel.key = "c:src/b.ts";
    panel.frames(2);
    EXPECT_TRUE(panel.state.composer.prompts["c:src/b.ts"].text.empty());
    EXPECT_EQ(panel.state.composer.prompts["c:src/a.ts"].text, "What does it do?");
    // The composer now belongs to another card, so it is given the keyboard again before the
    // paste.
    panel.focus_composer();
    panel.key_press(quorl::kKeyV, quorl::kCtrl);
    ASSERT_FALSE(panel.actions.empty());
    const auto& paste = std::get<tasks::page::PastePicture>(panel.actions[0]);
    // The action carries the key of the card shown at that moment, so the picture is asked for on
    // behalf of b.ts and not a.ts.
    EXPECT_EQ(paste.card, "c:src/b.ts");
}

TEST(CardBuildFrames, BuildWantsAnAgentAndSendWantsText) {
    PanelScreen panel(700);
    panel.key = "f:7";
    panel.agent_name.reset();
    panel.frames(2);
    EXPECT_TRUE(panel.shows("No coding agent is installed to build it."));
    // With no agent the tooltip tells the user what to install; with one it names that agent.
    EXPECT_EQ(tasks::build_tooltip(std::nullopt),
              "No coding agent is installed. Install Claude Code or Codex, then try again.");
    EXPECT_EQ(tasks::build_tooltip("Codex"),
              "Codex builds it in a terminal you don't see. This card says when it needs a review.");
    ASSERT_TRUE(panel.shows("Build"));
    // A page that does not carry builds out draws no block.
    panel.builds = false;
    panel.frames(2);
    // Only the button goes away. The line about the missing agent is still drawn, as the next
    // check shows.
    EXPECT_FALSE(panel.shows("Build"));
    EXPECT_TRUE(panel.shows("No coding agent is installed to build it."));
    panel.builds = true;

    panel.agent_name = "Claude Code";
    panel.map.features[0].stage = tasks::FeatureStage::Review;
    // The drafts are kept by feature number, here 7. Text of nothing but spaces counts as empty,
    // so Ctrl+Enter must raise nothing.
    panel.state.build.revise[7] = "   ";
    panel.frames(2);
    const std::uint32_t area = quorl::id_from_label(panel.ctx, "revise");
    quorl::request_focus(panel.ctx, area);
    panel.frames(2);
    panel.key_press(quorl::kKeyEnter, quorl::kCtrl);
    EXPECT_TRUE(panel.actions.empty());
    panel.state.build.revise[7] = "  Use the blue button ";
    panel.frame();
    panel.key_press(quorl::kKeyEnter, quorl::kCtrl);
    ASSERT_EQ(panel.actions.size(), 1u);
    const auto& revise = std::get<tasks::page::ReviseCard>(panel.actions[0]);
    EXPECT_EQ(revise.feature, 7u);
    // As with a question, the outer spaces are removed and the draft is cleared once it is sent.
    EXPECT_EQ(revise.text, "Use the blue button");
    EXPECT_TRUE(panel.state.build.revise[7].empty());

    // The feature is still in Review, so it is the phase alone that brings the message about the
    // ended session and the button to build again.
    panel.phase = tasks::kBuildSessionEnded;
    panel.frames(2);
    EXPECT_TRUE(panel.shows("Its session has ended. Look at the changes, then approve it, or build it again."));
    EXPECT_TRUE(panel.shows("Build again"));
}

struct AskHost {
    ProjectFolder folder;
    tasks::Work work;
    tasks::PageModel page;
    tasks::PageHost host;
    BoardState map = map_of_four();
    std::vector<tasks::AgentPane> panes;
    std::vector<std::pair<std::uint64_t, std::string>> pasted;
    bool refuse = false;
    std::vector<agents::JobNotice> notices;

    // As the callbacks capture this, an AskHost must not be copied or moved once built.
    AskHost() {
        work.project = folder.dir();
        host.work.notice = [this](agents::JobNotice n) { notices.push_back(std::move(n)); };
        host.work.now = [] { return std::uint64_t{1700000000}; };
        host.agent_panes = [this] { return panes; };
        host.paste_to_agent = [this](std::uint64_t terminal, std::string_view text) {
            // False stands for a terminal that cannot take the text; nothing is recorded then.
            if (refuse) return false;
            pasted.emplace_back(terminal, std::string(text));
            return true;
        };
        host.code_map = [this] { return &map; };
    }
    void ask(std::int32_t agent) {
        tasks::page_action_handler(work, page, host,
                                   tasks::page::AskAboutCard{"c:src/a.ts", "Why?", {{tasks::AttachmentKind::Link, "https://x.io/a"}}, agent});
    }
};

TEST(AskAboutCard, TheQuestionWaitsUnsentInTheChosenAgentsPrompt) {
    AskHost h;
    h.panes = {{11, {"api", "Claude Code"}}, {12, {"web", "Codex"}}};
    h.ask(1);
    ASSERT_EQ(h.pasted.size(), 1u);
    // The agent is an index into the panes, not a terminal's number: index 1 is the second pane,
    // whose terminal is 12.
    EXPECT_EQ(h.pasted[0].first, 12u);
    // The card's title and path come first, then the question, then each attachment, one to a
    // line. There is no line break at the end.
    EXPECT_EQ(h.pasted[0].second, "About a.ts (src/a.ts) on the code map:\nWhy?\nhttps://x.io/a");
    ASSERT_EQ(h.notices.size(), 1u);
    // The notice uses the pane's own name, web, because two panes could run the same agent. It
    // also tells the user that Enter is still theirs to press.
    EXPECT_EQ(h.notices[0].text, "The question is in web's prompt: press Enter there to send it");
    // A card the map no longer has is named by its key.
    EXPECT_EQ(tasks::card_question(&h.map, "c:gone.ts", "", {}), "About c:gone.ts on the code map:");
    // A file name's control characters never reach the agent's input.
    h.map.cards[0].title = "a\r\x1b[2Jb.ts";
    // The carriage return and the escape character are dropped, while the printable "[2J" after
    // them stays. A carriage return that got through could act as Enter and send the question too
    // early.
    EXPECT_EQ(tasks::card_question(&h.map, "c:src/a.ts", "", {}), "About a[2Jb.ts (src/a.ts) on the code map:");
}

TEST(AskAboutCard, WithoutAnAgentPaneNothingIsTypedAndItSaysSo) {
    struct Case {
        const char* what;
        std::vector<tasks::AgentPane> panes;
        std::int32_t agent;
        bool refuse;
    };
    // Three different causes must end alike: no pane to choose, an index with no pane behind it,
    // and a pane that is there but refuses the paste.
    const std::vector<Case> cases = {
        {"no agent pane", {}, 0, false},
        {"an index past the list", {{11, {"api", "Claude Code"}}}, 1, false},
        {"a pane whose agent has quit", {{11, {"api", "Claude Code"}}}, 0, true},
    };
    for (const Case& c : cases) {
        AskHost h;
        h.panes = c.panes;
        h.refuse = c.refuse;
        h.ask(c.agent);
        EXPECT_TRUE(h.pasted.empty()) << c.what;
        ASSERT_EQ(h.notices.size(), 1u) << c.what;
        EXPECT_EQ(h.notices[0].title, "No coding agent to ask") << c.what;
        EXPECT_EQ(h.notices[0].text, "Start Claude Code or Codex in a terminal, then ask again.") << c.what;
    }
}

TEST(AskAboutCard, PicturesAndFilesForACardJoinItsComposer) {
    AskHost h;
    // The page has to remember that the files were asked for from a card, since files_picked gets
    // only the paths and must still choose between the card's composer and the task box.
    tasks::page_action_handler(h.work, h.page, h.host, tasks::page::AttachFiles{true});
    tasks::files_picked(h.page, {"/tmp/notes.txt"});
    EXPECT_TRUE(h.page.box.pending.empty());
    EXPECT_EQ(h.page.map.card_panel.composer.pending, (std::vector<tasks::Attachment>{{tasks::AttachmentKind::File, "/tmp/notes.txt"}}));
    // A picture of a single pixel is enough: what counts is where the attachment goes.
    h.host.clipboard_picture = [] { return std::optional<plat::Picture>(plat::Picture{1, 1, {0, 0, 0, 255}}); };
    tasks::page_action_handler(h.work, h.page, h.host, tasks::page::PastePicture{"c:src/a.ts"});
    // The picture joins the file already waiting, making two, and does not replace it.
    EXPECT_EQ(h.page.map.card_panel.composer.pending.size(), 2u);
    EXPECT_TRUE(h.page.box.pending.empty());
}

}  // namespace

namespace {

TEST(CardComposerFrames, AClickInTheTextGivesItTheKeyboard) {
    PanelScreen panel(1200);
    panel.frames(2);
    const quorl::Rect area =
        quorl::rect_of(panel.ctx, quorl::id_from_label(panel.ctx, "card-composer") ^ quorl::kComposerAreaKey);
    ASSERT_GT(area.width, 0);
    // A point near the left edge and halfway down lies inside the text area and away from the send
    // button.
    const std::int32_t x = std::int32_t(area.x + 20), y = std::int32_t(area.y + area.height / 2);
    quorl::mouse_move(panel.ctx, x, y, 1);
    panel.frame();
    quorl::mouse_button(panel.ctx, 0, true, x, y, 1);
    panel.frame();
    quorl::mouse_button(panel.ctx, 0, false, x, y, 1);
    panel.frame();
    // Focus is asked for by the composer's label, although the click landed on the text area,
    // which has an id of its own.
    EXPECT_TRUE(quorl::composer_has_focus(panel.ctx, "card-composer"));
}

}  // namespace
