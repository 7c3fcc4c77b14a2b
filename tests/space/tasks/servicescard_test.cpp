// The services list in the processes column: what its rows ask becomes the
// page's actions, and the handler hands them to the services.
#include "space/tasks/servicescard.h"

#include <gtest/gtest.h>

#include "space/tasks/handler.h"
#include "tests/space/views/frames.h"

namespace {

// Records what the handler passes to its host. The host's lambdas capture this, so the object must
// stay where it was built: a copy's host would still write into the first object's vectors.
struct ServiceHandler {
    tasks::Work work;
    tasks::PageModel page;
    tasks::PageHost host;
    std::vector<services::ServiceAction> asked;
    std::vector<std::string> opened;
    int saves = 0;
    std::vector<std::string> typed_commands;
    ServiceHandler() {
        host.service_action = [this](const services::ServiceAction& a) { asked.push_back(a); };
        host.save_services = [this](const std::vector<std::string>& typed) {
            ++saves;
            typed_commands = typed;
        };
        host.open_address = [this](std::string_view a) {
            opened.emplace_back(a);
            return std::optional<std::string>{};
        };
        // Does nothing, but gives a notice raised along the way something to call.
        host.work.notice = [](agents::JobNotice) {};
    }
    // Takes the same two steps as a click on a row: the row's action becomes a page action, which
    // the handler then carries out on the host.
    void act(views::ServiceRowAction action) {
        tasks::page_action_handler(work, page, host, tasks::page_action_of(std::move(action)));
    }
};

TEST(ServicesCard, row_actions_reach_the_services) {
    ServiceHandler h;
    h.act(views::svc::StartService{4, true});
    h.act(views::svc::StopService{5});
    h.act(views::svc::AnswerCommand{true});
    h.act(views::svc::SaveServices{{"node web.js"}});
    h.act(views::svc::OpenAddress{"http://localhost:5173/"});
    h.act(views::svc::OpenAddress{"file:///etc/passwd"});
    // Six actions were sent but only start, stop and answer are service actions. Saving and
    // opening go to their own host functions. The size is asserted because the lines below index
    // into the vector.
    ASSERT_EQ(h.asked.size(), 3u);
    const auto& start = std::get<services::StartServiceRow>(h.asked[0]);
    EXPECT_EQ(start.id, 4u);
    EXPECT_TRUE(start.build);
    const auto& stop = std::get<services::StopServiceRow>(h.asked[1]);
    EXPECT_EQ(stop.id, 5u);
    // A plain stop leaves the remove flag off; the Remove entry tested below turns it on.
    EXPECT_FALSE(stop.remove);
    EXPECT_TRUE(std::get<services::AnswerFileCommand>(h.asked[2]).yes);
    EXPECT_EQ(h.saves, 1);
    EXPECT_EQ(h.typed_commands, (std::vector<std::string>{"node web.js"}));
    EXPECT_EQ(h.opened, (std::vector<std::string>{"http://localhost:5173/"})) << "only web addresses open";
}

TEST(ServicesCard, summary_and_a_removed_row) {
    views::test::Frames frames;
    services::ServicesStore store;
    services::ServiceRecord app;
    app.name = "App";
    app.cmd = "node server.js";
    const std::uint64_t id = services::add_service(store, app).id;
    services::ServiceRecord second = app;
    second.name = "Worker";
    // add_service returns a reference to the stored record, so this sets the state in the store
    // itself. Worker now runs and App does not, which gives "1 of 2 running".
    services::add_service(store, second).state = services::RunState::Running;
    views::ServiceRowsState state;
    tasks::PageActions actions;
    float width = 420;
    // Reads width anew in each frame, so the test resizes the card by changing the variable and
    // drawing again.
    frames.view = [&] {
        quorl::Style holder;
        holder.width = quorl::fixed(width);
        holder.height = quorl::fixed(300);
        quorl::column(frames.ctx, holder);
        tasks::services_card(frames.ctx, {"apps", width, 300, 1, 300}, store, state, actions);
        quorl::end_container(frames.ctx);
    };
    frames.frames(2);
    EXPECT_TRUE(frames.shows("1 of 2 running"));
    // In a narrow card the summary drops the total: "1 of 2 running" becomes "1 running".
    width = 300;
    frames.frames(2);
    EXPECT_TRUE(frames.shows("1 running"));

    width = 420;
    frames.frames(2);
    // The row's id is made from the service's id and then the label, so the label must be looked
    // up while the service's id is pushed. Without it, rect_of would ask for a different element.
    quorl::push_id(frames.ctx, std::uint32_t(id));
    const quorl::Rect row = quorl::rect_of(frames.ctx, quorl::id_from_label(frames.ctx, "proc-row"));
    quorl::pop_id(frames.ctx);
    // Aims at the right end of the row, 14 in from its edge and halfway down. "Remove" can be
    // clicked only after this.
    frames.click_at(row.x + row.width - 14, row.y + row.height / 2);
    ASSERT_TRUE(frames.click("Remove"));
    ASSERT_EQ(actions.size(), 1u);
    // Removing has no action of its own: it arrives as StopService with remove set, even for App,
    // which is not running.
    const auto* removed = std::get_if<tasks::page::StopService>(&actions[0]);
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->id, id);
    EXPECT_TRUE(removed->remove);
}

}  // namespace
