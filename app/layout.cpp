#include "app/layout.h"

#include <algorithm>

#include "app/app.h"
#include "app/hosts/manager.h"
#include "app/panes/cards.h"
#include "app/panes/pane.h"
#include "app/panes/panepointer.h"
#include "space/agents/managerpanel.h"
#include "space/notes/notecard.h"

namespace app {

namespace {

tasks::ColumnOrder page_columns(const ColumnOrder& order) {
    return {tasks::ColumnKind(order[0]), tasks::ColumnKind(order[1]), tasks::ColumnKind(order[2])};
}

core::Rect below_header(const core::Rect& card, float scale) {
    const std::int32_t header = std::min(px(card_header_height, scale), std::max(card.h, 0));
    return {card.x, card.y + header, card.w, card.h - header};
}

}  // namespace

std::optional<core::Rect> manager_chat_rect(const App& app) {
    return agents::manager_chat_rect(app.manager, manager_context(app),
                                     content_rect(app.screen.frame_width, app.screen.frame_height, app.window.scale), app.window.scale);
}

core::Rect pane_content_rect(const App& app) {
    core::Rect content = app_pane_area(app);
    if (auto chat = manager_chat_rect(app))
        content.w = std::max(0, agents::left_of_manager_chat(*chat, app.window.scale) - content.x);
    return content;
}

std::int32_t page_width(const App& app) {
    if (auto chat = manager_chat_rect(app)) return std::max(0, agents::left_of_manager_chat(*chat, app.window.scale));
    return app.screen.frame_width;
}

core::Rect notes_area(const App& app) {
    if (app.notes.panel.pane)
        if (const auto index = pane_index(app, *app.notes.panel.pane))
            for (const PaneCard& card : app_pane_cards(app))
                if (card.pane == *index) return below_header(card.card, app.window.scale);
    return below_header(pane_content_rect(app), app.window.scale);
}

std::optional<core::Rect> note_card_place(const App& app) {
    if (!app.notes.panel.open) return std::nullopt;
    return notes::note_card_rect(notes_area(app));
}

bool project_in_view(const App& app) { return app.project.open.has_value() && !app.views.open.space_view; }

tasks::PageWindow page_window(const App& app) {
    tasks::PageWindow window;
    window.project_in_view = project_in_view(app);
    window.scale = app.window.scale;
    window.width = page_width(app);
    window.height = app.screen.frame_height;
    window.chat_open = manager_chat_rect(app).has_value();
    window.columns = page_columns(app.settings.derived.columns);
    return window;
}

}  // namespace app
