#include "space/pg/dialogs.h"

#include <string>

#include "ui/widgets/button.h"
#include "ui/widgets/choice.h"
#include "ui/widgets/sheet.h"

namespace pg {

namespace {

constexpr float kDialogWidth = 520;
// The oldest major that still gets security fixes.
constexpr std::uint32_t kOldestSupported = 15;

void line(quorl::Ctx& ctx, std::string_view words) { quorl::text(ctx, words, 1, 13, quorl::theme_marker(5), true); }

bool primary(quorl::Ctx& ctx, std::string_view label) {
    quorl::ButtonOptions options;
    options.variant = quorl::kButtonPrimary;
    return quorl::button(ctx, label, std::nullopt, options);
}

bool ghost(quorl::Ctx& ctx, std::string_view label) {
    quorl::ButtonOptions options;
    options.variant = quorl::kButtonGhost;
    return quorl::button(ctx, label, std::nullopt, options);
}

// True while it stays open.
bool install_dialog(quorl::Ctx& ctx, InstallDialog& dialog, std::vector<PgAction>& actions) {
    quorl::SheetOptions options;
    options.description = "tessaloo runs it for this project only, on this PC, with a password of its own.";
    options.width = kDialogWidth;
    bool open = true;
    if (quorl::sheet(ctx, "Add Postgres", open, options)) {
        std::vector<std::string> texts;
        for (std::uint32_t major : dialog.majors) texts.push_back(bundle_choice_text(major, dialog.from_system));
        std::vector<quorl::ChoiceCard> cards;
        std::vector<std::string> titles;
        titles.reserve(dialog.majors.size());
        for (std::size_t i = 0; i < dialog.majors.size(); ++i) {
            titles.push_back("Postgres " + std::to_string(dialog.majors[i]));
            const char* badge = dialog.yours_major == dialog.majors[i]   ? "Yours"
                                : i == 0 && !dialog.kept_major ? "Newest"
                                                               : "";
            cards.push_back({titles.back(), texts[i], {}, badge});
        }
        auto selected = static_cast<std::uint32_t>(dialog.selected);
        quorl::choice_cards(ctx, "pg-version", cards, selected);
        dialog.selected = selected;
        if (!dialog.runtime_present)
            line(ctx, "Postgres needs the Microsoft Visual C++ runtime, which this PC doesn't have.");
        if (dialog.kept_major)
            line(ctx, "This project's kept data is from Postgres " + std::to_string(*dialog.kept_major) + ".");
        else if (dialog.yours_major && *dialog.yours_major < kOldestSupported)
            line(ctx, "Your version is past its end of life: your project uses Postgres " +
                          std::to_string(*dialog.yours_major) +
                          ", which no longer gets security fixes. The newest is picked; choose one close to what your "
                          "servers run.");
        quorl::sheet_actions(ctx);
        if (ghost(ctx, "Cancel")) open = false;
        if (primary(ctx, "Install") && dialog.selected < dialog.majors.size()) {
            actions.push_back({PgKind::Install, dialog.row, dialog.majors[dialog.selected], false});
            ctx.repaint_requested = true;
            quorl::end_container(ctx);
            quorl::end_sheet(ctx);
            return false;
        }
        quorl::end_container(ctx);
        quorl::end_sheet(ctx);
    }
    if (!open) actions.push_back({PgKind::DismissInstall, dialog.row, 0, false});
    return open;
}

bool connect_dialog(quorl::Ctx& ctx, ConnectDialog& dialog, std::vector<PgAction>& actions) {
    quorl::SheetOptions options;
    options.description = "Your app reaches its database with this URL. The password is tessaloo's own.";
    options.width = kDialogWidth;
    bool open = true;
    if (quorl::sheet(ctx, "Connect your app", open, options)) {
        line(ctx, dialog.masked_url);
        const bool has_url = dialog.env.state == EnvState::SameUrl || dialog.env.state == EnvState::OtherUrl;
        if (dialog.env.state == EnvState::SameUrl)
            line(ctx, ".env has this DATABASE_URL.");
        else if (dialog.env.state == EnvState::OtherUrl)
            line(ctx, ".env sets another DATABASE_URL: tessaloo leaves it as it is.");
        else if (dialog.env.state == EnvState::NoUrlNotIgnored)
            line(ctx, "git does not ignore .env: adding the URL adds .env to .gitignore too.");
        quorl::sheet_actions(ctx);
        if (ghost(ctx, "Copy connection URL")) actions.push_back({PgKind::CopyUrl, dialog.row, 0, false});
        if (ghost(ctx, "Close")) open = false;
        if (!has_url && primary(ctx, dialog.env.exists ? "Add to .env" : "Create .env")) {
            actions.push_back({PgKind::AddToEnv, dialog.row, 0, false});
            ctx.repaint_requested = true;
            open = false;
        }
        quorl::end_container(ctx);
        quorl::end_sheet(ctx);
    }
    return open;
}

bool copy_dialog(quorl::Ctx& ctx, CopyDialog& dialog, std::vector<PgAction>& actions) {
    quorl::SheetOptions options;
    options.description = "Everything your database holds replaces what tessaloo's holds. Yours is only read.";
    options.width = kDialogWidth;
    bool open = true;
    if (quorl::sheet(ctx, "Copy the data from yours", open, options)) {
        line(ctx, "From " + dialog.masked_url);
        if (!dialog.ready) line(ctx, "Run tessaloo's Postgres first: the data is copied into it while it runs.");
        quorl::sheet_actions(ctx);
        if (ghost(ctx, "Cancel")) open = false;
        if (dialog.ready && primary(ctx, "Copy")) {
            actions.push_back({PgKind::CopyData, dialog.row, 0, false});
            ctx.repaint_requested = true;
            open = false;
        }
        quorl::end_container(ctx);
        quorl::end_sheet(ctx);
    }
    return open;
}

bool remove_dialog(quorl::Ctx& ctx, RemoveDialog& dialog, std::vector<PgAction>& actions) {
    quorl::SheetOptions options;
    options.description = "The row goes. Its data stays unless you remove it too.";
    options.width = kDialogWidth;
    bool open = true;
    if (quorl::sheet(ctx, "Remove Postgres", open, options)) {
        static constexpr quorl::ChoiceCard kCards[] = {{"Keep the data", "Install again to use it.", {}, {}},
                                                       {"Remove the data too", {}, {}, {}}};
        const std::string size = std::to_string(dialog.data_mb) + " MB";
        quorl::ChoiceCard cards[] = {kCards[0], kCards[1]};
        cards[1].description = size;
        std::uint32_t selected = dialog.delete_data ? 1 : 0;
        quorl::choice_cards(ctx, "pg-remove", cards, selected);
        dialog.delete_data = selected == 1;
        quorl::sheet_actions(ctx);
        if (ghost(ctx, "Cancel")) open = false;
        if (primary(ctx, "Remove")) {
            actions.push_back({PgKind::Remove, dialog.row, 0, dialog.delete_data});
            ctx.repaint_requested = true;
            open = false;
        }
        quorl::end_container(ctx);
        quorl::end_sheet(ctx);
    }
    return open;
}

}  // namespace

void draw_pg_dialog(quorl::Ctx& ctx, PgDialog& dialog, std::vector<PgAction>& actions) {
    bool open = true;
    if (auto* install = std::get_if<InstallDialog>(&dialog))
        open = install_dialog(ctx, *install, actions);
    else if (auto* connect = std::get_if<ConnectDialog>(&dialog))
        open = connect_dialog(ctx, *connect, actions);
    else if (auto* copy = std::get_if<CopyDialog>(&dialog))
        open = copy_dialog(ctx, *copy, actions);
    else if (auto* remove = std::get_if<RemoveDialog>(&dialog))
        open = remove_dialog(ctx, *remove, actions);
    if (!open) dialog = std::monostate{};
}

}  // namespace pg
