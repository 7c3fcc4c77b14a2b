#include "space/tasks/servicescard.h"

#include <utility>

#include "core/overloaded.h"
#include "space/views/servicetext.h"
#include "ui/widgets/labels.h"

namespace tasks {

namespace {

void add_all(std::vector<views::ServiceRowAction>& raised, PageActions& actions) {
    for (views::ServiceRowAction& action : raised) actions.push_back(page_action_of(std::move(action)));
}

}  // namespace

PageAction page_action_of(views::ServiceRowAction action) {
    return std::visit(core::Overloaded{
                          [](views::svc::SaveServices& a) -> PageAction {
                              return page::SaveServices{std::move(a.typed_commands)};
                          },
                          [](views::svc::StartService& a) -> PageAction { return page::StartService{a.id, a.build}; },
                          [](views::svc::StopService& a) -> PageAction { return page::StopService{a.id, false}; },
                          [](views::svc::OpenAddress& a) -> PageAction {
                              return page::OpenInBrowser{std::move(a.address)};
                          },
                          [](views::svc::AnswerCommand& a) -> PageAction { return page::AnswerServiceCommand{a.yes}; },
                      },
                      action);
}

void services_card(quorl::Ctx& ctx, const CardSetup& setup, services::ServicesStore& store,
                   views::ServiceRowsState& state, PageActions& actions) {
    quorl::Style panel;
    panel.width = quorl::fill();
    panel.height = quorl::fill();
    panel.background = quorl::theme_marker(1);
    panel.border_width = 1;
    panel.corner_radius = 12;
    panel.padding = 8;
    panel.gap = 4;
    quorl::open_node(ctx, panel);

    quorl::Style header;
    header.direction = quorl::Direction::Row;
    header.align = quorl::Align::Center;
    header.width = quorl::fill();
    header.padding_x = 8;
    header.gap = 8;
    quorl::row(ctx, header);
    quorl::LabelOptions title;
    title.style = quorl::kFontMedium;
    title.size = 13;
    title.width = 1;
    title.width_kind = static_cast<std::uint8_t>(quorl::SizeKind::Fill);
    quorl::label(ctx, "Services", title);
    quorl::LabelOptions summary;
    summary.size = 12;
    summary.colour = quorl::theme_marker(7);
    quorl::label(ctx, views::services_summary(views::running_count(store), store.entries.size(),
                                              setup.width < kNarrowServices),
                 summary);
    quorl::end_container(ctx);

    quorl::Style list;
    list.label = "proc-list";
    list.width = quorl::fill();
    list.height = quorl::fill();
    list.scroll_y = true;
    quorl::open_node(ctx, list);
    std::vector<views::ServiceRowAction> raised;
    const std::optional<std::uint64_t> removed = views::draw_service_rows(ctx, store, state, raised);
    quorl::end_container(ctx);
    quorl::end_container(ctx);
    add_all(raised, actions);
    if (removed) actions.push_back(page::StopService{*removed, true});
}

void service_windows(quorl::Ctx& ctx, services::ServicesWork& work, std::string_view project,
                     views::ServiceRowsState& state, PageActions& actions) {
    std::vector<views::ServiceRowAction> raised;
    views::draw_service_windows(ctx, work, project, state, raised);
    add_all(raised, actions);
}

}  // namespace tasks
