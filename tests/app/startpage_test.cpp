// The start page's dialogs as the App runs them: one at a time, each
// answering with an App event.
#include "app/startpage.h"

#include <gtest/gtest.h>

#include <thread>

#include "app/app.h"
#include "app/hosts/views.h"
#include "tempdir.h"

namespace {

struct Window {
    std::shared_ptr<std::atomic<bool>> flag = std::make_shared<std::atomic<bool>>(false);
    app::AppChannel channel = app::make_app_channel(flag, [] {});
    app::App app;
    explicit Window(const TempDir& settings) {
        app.wake = channel.wake;
        app.project.settings_dir = settings.text();
    }
    // Applies what arrives within `within`; how many events came.
    int drain(std::chrono::milliseconds within) {
        int seen = 0;
        const auto until = std::chrono::steady_clock::now() + within;
        while (std::chrono::steady_clock::now() < until) {
            while (auto event = channel.events.try_receive()) {
                ++seen;
                app::apply_start_event(app, *event);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return seen;
    }
    void act(const git::StartRequest& request) {
        git::handle_start_action(request, app::start_host(app));
    }
};

}  // namespace

TEST(StartPage, a_second_browse_while_a_dialog_is_open_opens_none) {
    TempDir dir;
    Window w(dir);
    w.act(git::BrowseRequest{git::BrowseTarget::CloneFolder});
    EXPECT_TRUE(w.app.project.picker_open);
    w.act(git::BrowseRequest{git::BrowseTarget::SshKey});
    // One dialog ran: at most its one answer arrives (none while it stays open).
    EXPECT_LE(w.drain(std::chrono::milliseconds(1500)), 1);
}
