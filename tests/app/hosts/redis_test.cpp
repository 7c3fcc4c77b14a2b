// The key store browser in the App against a real redis-server: the App
// Manager's Redis row opens it on the project's REDIS_URL, its worker's
// reports come back through the wake channel to the record and the view,
// the view's requests reach the worker, closing it ends the worker's
// connection, and a wrong password or a stopped server shows its screen.
#include "app/hosts/redis.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "app/app.h"
#include "app/dispatch.h"
#include "app/features.h"
#include "app/pagecards.h"
#include "tests/app/opened.h"
#include "tests/space/redis/server_fixture.h"
#include "tests/space/views/frames.h"

namespace {

constexpr const char* kPassword = "pw-41b7e2";

struct Browsing : test::OpenedApp {
    redis::testing::TestServer server;
    views::test::Frames frames;
    tasks::PageActions raised;

    Browsing() {
        frames.view = [this] {
            tasks::CardContent page = app::redis_page_card(app);
            if (!page) return;
            quorl::Style box;
            box.width = quorl::fixed(1000);
            box.height = quorl::fixed(780);
            quorl::open_node(frames.ctx, box);
            page(frames.ctx, tasks::CardSetup{}, raised);
            quorl::end_container(frames.ctx);
        };
    }
    // Applies the App's events as the event loop does until `done` holds.
    bool pump_until(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(20)) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() >= until) return false;
            std::optional<app::AppEvent> event = channel.events.try_receive();
            if (!event) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
            app::feature_event(app::feature_table(), app, *event);
        }
        return true;
    }
    // A frame of the page, and what it raised applied as the page's are.
    void frame() {
        frames.frame();
        for (tasks::PageRaised& r : raised) app.tasks.page.actions.push_back(std::move(r));
        raised.clear();
        app::dispatch_page_actions(app);
    }
    // Clicks the first text drawn so (the tab "Keys", not the Overview's figure).
    bool click_first(std::string_view text) {
        for (const quorl::Node& n : frames.ctx.nodes)
            if ((n.flags & quorl::kTextNode) &&
                std::string_view(frames.ctx.text_arena).substr(n.text_start, n.text_length) == text) {
                frames.click_at(n.x + n.w / 2, n.y + n.h / 2);
                return true;
            }
        return false;
    }
    std::size_t connections() {
        auto connection = redis::Connection::open(server.endpoint());
        if (!connection) return 0;
        auto list = connection->run(redis::Command{"CLIENT", "LIST"});
        if (!list) return 0;
        std::size_t n = 0;
        for (char c : list->text) n += c == '\n';
        return n - 1;  // this one's own
    }
};

TEST(RedisHost, the_redis_row_opens_a_browser_whose_worker_fills_the_view_and_closing_ends_it) {
    Browsing o;
    auto started = redis::testing::TestServer::start(kPassword);
    if (!started) GTEST_SKIP() << started.error();
    o.server = std::move(*started);
    {
        auto connection = redis::Connection::open(o.server.endpoint());
        ASSERT_TRUE(connection) << connection.error().message;
        ASSERT_TRUE(connection->run(redis::Command{"HSET", "user:1", "name", "Ada"}));
        ASSERT_TRUE(connection->run(redis::Command{"SET", "session:abc", "token"}));
    }
    std::ofstream(o.project / ".env") << "REDIS_URL=redis://:" << kPassword << "@127.0.0.1:" << o.server.port << "\n";
    o.open();

    // The App Manager's Redis row asks; the card raises the browser's own request.
    o.app.services.card.redis_asked = true;
    tasks::CardContent manager = app::app_manager_card(o.app);
    ASSERT_TRUE(manager);
    views::test::Frames card;
    tasks::PageActions asked;
    card.view = [&] { manager(card.ctx, tasks::CardSetup{}, asked); };
    card.frame();
    for (tasks::PageRaised& r : asked) o.app.tasks.page.actions.push_back(std::move(r));
    app::dispatch_page_actions(o.app);
    ASSERT_TRUE(o.app.redis.open);
    ASSERT_TRUE(o.app.redis.browser.link) << "the opening starts a worker";
    EXPECT_EQ(o.app.redis.browser.address, "127.0.0.1:" + std::to_string(o.server.port));

    const redis::RedisBrowser& b = o.app.redis.browser;
    ASSERT_TRUE(o.pump_until([&] { return b.link_state.kind == redis::ConnState::Kind::Connected && b.info; }))
        << "state " << static_cast<int>(b.link_state.kind) << ": " << b.link_state.message;
    o.frame();
    EXPECT_TRUE(o.frames.shows("Connected"));
    EXPECT_TRUE(o.frames.shows("Memory used"));

    // The Keys tab's scan goes to the worker; its batch comes back to the list.
    ASSERT_TRUE(o.click_first("Keys"));
    ASSERT_EQ(b.tab, 1);
    o.frame();
    ASSERT_TRUE(o.pump_until([&] { return b.keys.size() == 2 && !b.scanning; }));
    o.frame();
    EXPECT_TRUE(o.frames.shows("user:1"));
    EXPECT_TRUE(o.frames.shows("session:abc"));
    ASSERT_TRUE(o.frames.click("user:1"));
    o.frame();
    ASSERT_TRUE(o.pump_until([&] { return b.detail.has_value(); }));
    o.frame();
    EXPECT_TRUE(o.frames.shows("Ada"));

    EXPECT_EQ(o.connections(), 1u) << "the browser's worker holds one connection";
    const std::uint64_t closed_link = b.link->serial;
    o.app.tasks.page.actions.push_back(redis::BrowserRequest{redis::CloseBrowser{}});
    app::dispatch_page_actions(o.app);
    EXPECT_FALSE(o.app.redis.open);
    EXPECT_FALSE(o.app.redis.browser.link);
    o.frame();
    EXPECT_FALSE(o.frames.shows("Connected")) << "the page no longer draws the browser";
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (o.connections() != 0 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    EXPECT_EQ(o.connections(), 0u) << "closing ends the worker's connection";
    // A report the worker sent before it ended is dropped.
    app::AppEvent late = redis::Event{closed_link, redis::ClientsArrived{{redis::ClientRow{}}}};
    EXPECT_TRUE(app::feature_event(app::feature_table(), o.app, late));
    EXPECT_FALSE(o.app.redis.browser.clients);
}

TEST(RedisHost, a_wrong_password_and_a_stopped_server_open_on_their_screens) {
    struct Case {
        const char* password;  // in REDIS_URL
        bool stopped;
        redis::ConnState::Kind kind;
        const char* title;
    };
    const Case cases[] = {
        {"not-the-password", false, redis::ConnState::Kind::LoginFailed, "Redis wants a login"},
        {kPassword, true, redis::ConnState::Kind::NotRunning, "Redis is not running"},
    };
    for (const Case& c : cases) {
        Browsing o;
        auto started = redis::testing::TestServer::start(kPassword);
        if (!started) GTEST_SKIP() << started.error();
        o.server = std::move(*started);
        if (c.stopped) o.server.stop();  // nothing answers on its port now
        std::ofstream(o.project / ".env") << "REDIS_URL=redis://:" << c.password << "@127.0.0.1:" << o.server.port << "\n";
        o.open();
        o.app.tasks.page.actions.push_back(redis::BrowserRequest{redis::OpenBrowser{}});
        app::dispatch_page_actions(o.app);
        const redis::RedisBrowser& b = o.app.redis.browser;
        ASSERT_TRUE(o.pump_until([&] { return b.link_state.failing(); })) << c.title;
        EXPECT_EQ(b.link_state.kind, c.kind) << b.link_state.message;
        EXPECT_EQ(b.link_state.message.find(c.password), std::string::npos) << "the password is never shown";
        o.frame();
        EXPECT_TRUE(o.frames.shows(c.title)) << c.title;
        o.app.tasks.page.actions.push_back(redis::BrowserRequest{redis::CloseBrowser{}});
        app::dispatch_page_actions(o.app);
    }
}

}  // namespace
