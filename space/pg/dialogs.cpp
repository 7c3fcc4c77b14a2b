/*
 * Draws whichever Postgres dialog is open and turns the user's clicks into PgActions.
 * draw_pg_dialog is called with the dialog's state and picks the matching function, which draws
 * one sheet and returns a Closing saying how, if at all, the dialog ends. The dialog functions
 * change only their own state, such as the picked version or the checkbox; queuing actions and
 * clearing the dialog is left to draw_pg_dialog. Choosing to install the runtime is the one action
 * that can leave the dialog open.
 */
#include "space/pg/dialogs.h"

#include <string>

#include "space/pg/setup.h"
#include "ui/widgets/alert.h"
#include "ui/widgets/button.h"
#include "ui/widgets/choice.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/sheet.h"

namespace pg {

namespace {

constexpr float kInstallWidth = 520, kConnectWidth = 500, kCopyWidth = 500, kRemoveWidth = 460;
// The oldest major that still gets security fixes.
constexpr std::uint32_t kOldestSupported = 15;

constexpr std::string_view kInstallGlyph = "\xEE\x82\xB2";   // U+E0B2
constexpr std::string_view kRuntimeGlyph = "\xEE\x88\x8A";   // U+E20A
constexpr std::string_view kEnvGlyph = "\xEE\x92\xA3";       // U+E4A3
constexpr std::string_view kCopyGlyph = "\xEE\x82\xAD";      // U+E0AD
constexpr std::string_view kRemoveGlyph = "\xEE\x86\x8E";    // U+E18E

void line(quorl::Ctx& ctx, std::string_view words) { quorl::text(ctx, words, 1, 13, quorl::theme_marker(5), true); }
void muted(quorl::Ctx& ctx, std::string_view words) { quorl::text(ctx, words, 0, 12, quorl::theme_marker(7), true); }

void callout(quorl::Ctx& ctx, std::uint8_t kind, std::string_view title, std::string_view body) {
    quorl::AlertOptions options;
    options.kind = kind;
    options.body = body;
    quorl::alert(ctx, title, options);
}

bool button(quorl::Ctx& ctx, std::string_view label, std::uint8_t variant, std::optional<std::string_view> icon = {},
            bool disabled = false) {
    quorl::ButtonOptions options;
    options.variant = variant;
    options.disabled = disabled;
    return quorl::button(ctx, label, icon, options);
}

// {5432, 5433} gives "5432, 5433"; an empty list gives an empty string.
std::string joined_ports(const std::vector<std::uint16_t>& ports) {
    std::string text;
    for (std::uint16_t port : ports) text += (text.empty() ? "" : ", ") + std::to_string(port);
    return text;
}

// The sheet's close, Cancel and a chosen action each end the dialog.
struct Closing {
    // Passed to quorl::sheet by reference, so this is where a close of the sheet itself shows up.
    // It starts true so that a fresh Closing doesn't end the dialog.
    bool open = true;
    bool cancel = false;
    std::optional<PgAction> chosen;
    bool closes() const { return !open || cancel || chosen; }
};

// Draws the version picker with the warnings that apply to it. A missing runtime replaces the
// Install button with one for the runtime, so Postgres can't be chosen before it.
Closing install_dialog(quorl::Ctx& ctx, InstallDialog& dialog) {
    Closing c;
    quorl::SheetOptions options;
    options.description = install_subtitle(dialog.from_system);
    options.width = kInstallWidth;
    // When the sheet isn't drawn, its content and the matching end calls are skipped together; the
    // other dialogs do the same.
    if (!quorl::sheet(ctx, "Install Postgres", c.open, options)) return c;
    if (!dialog.runtime_present)
        callout(ctx, quorl::kToneWarning, "The Visual C++ runtime is missing",
                "Postgres needs it. Install it first (a terminal runs winget), then come back here.");
    if (!dialog.ports_in_use.empty())
        callout(ctx, quorl::kToneWarning, "Another Postgres uses that port",
                "This project already has a Postgres on " + joined_ports(dialog.ports_in_use) +
                    ". The new one gets the next free port, so both can run.");
    // Kept data comes before the end-of-life warning because it settles the version: a Postgres
    // data folder can only be opened by the major that made it. Without kept data, a project on 13
    // gets the warning and one on 15 doesn't.
    if (dialog.kept_major) {
        const std::string major = std::to_string(*dialog.kept_major);
        callout(ctx, quorl::kToneBlue, "This project's data is kept",
                "Its data from Postgres " + major + " is kept from before, with its password: it is used again, so " +
                    major + " is installed.");
    } else if (dialog.yours_major && *dialog.yours_major < kOldestSupported) {
        callout(ctx, quorl::kToneWarning, "Your version is past its end of life",
                "Your project uses Postgres " + std::to_string(*dialog.yours_major) +
                    ", which no longer gets security fixes. The newest is picked; choose one close to what your "
                    "servers run.");
    }
    std::vector<std::string> texts, titles;
    // The strings live in vectors that outlast the cards, and the room is reserved so that a later
    // push_back doesn't move a string an earlier card may still point at.
    texts.reserve(dialog.majors.size());
    titles.reserve(dialog.majors.size());
    std::vector<quorl::ChoiceCard> cards;
    for (std::size_t i = 0; i < dialog.majors.size(); ++i) {
        texts.push_back(bundle_choice_text(dialog.majors[i], dialog.from_system));
        titles.push_back("Postgres " + std::to_string(dialog.majors[i]));
        // "Yours" wins over "Newest", and kept data takes "Newest" away. With 18, 17 and 16 on
        // offer, 16 in use and nothing kept, the badges are "Newest", none and "Yours". The first
        // entry is taken for the newest, so the list has to come in descending order.
        const char* badge = dialog.yours_major == dialog.majors[i] ? "Yours"
                            : i == 0 && !dialog.kept_major         ? "Newest"
                                                                   : "";
        cards.push_back({titles.back(), texts.back(), {}, badge});
    }
    // The picker works on a 32-bit copy. It is written back at once, so that the size shown below
    // and the Install button go by the pick just made.
    auto selected = static_cast<std::uint32_t>(dialog.selected);
    quorl::choice_cards(ctx, "pg-major", cards, selected);
    dialog.selected = selected;
    // Guards the index, as the list can be empty or shorter than the selection.
    if (dialog.selected < dialog.majors.size())
        if (const std::optional<std::string> size = disk_use_text(dialog.majors[dialog.selected])) muted(ctx, *size);
    quorl::sheet_actions(ctx);
    c.cancel = button(ctx, "Cancel", quorl::kButtonSecondary);
    if (dialog.runtime_present) {
        // The button stands first in the condition so that it is drawn even when the selection is
        // out of range; a click then does nothing.
        if (button(ctx, "Install", quorl::kButtonPrimary, kInstallGlyph) && dialog.selected < dialog.majors.size())
            c.chosen = PgAction{PgKind::Install, dialog.row, dialog.majors[dialog.selected], false};
    } else if (button(ctx, "Install the runtime", quorl::kButtonPrimary, kRuntimeGlyph)) {
        c.chosen = PgAction{PgKind::InstallRuntime, dialog.row, 0, false};
    }
    // Ends the row of buttons that sheet_actions began, and only then the sheet around it.
    quorl::end_container(ctx);
    quorl::end_sheet(ctx);
    return c;
}

// Offers to write DATABASE_URL to .env only when .env doesn't set one yet. The other states get a
// note and a Close button, and raise no action.
Closing connect_dialog(quorl::Ctx& ctx, ConnectDialog& dialog) {
    Closing c;
    quorl::SheetOptions options;
    options.description = "Services, tasks and terminals started here already get DATABASE_URL.";
    options.width = kConnectWidth;
    if (!quorl::sheet(ctx, "Connect the project", c.open, options)) return c;
    line(ctx, dialog.masked_url);
    // Both states without a URL lead to the question; the second one also brings the note about
    // .gitignore.
    const bool asks = dialog.env.state == EnvState::NoUrlIgnored || dialog.env.state == EnvState::NoUrlNotIgnored;
    const bool not_ignored = dialog.env.state == EnvState::NoUrlNotIgnored;
    if (asks && dialog.env.exists) {
        muted(ctx, "Add it to .env as well, so the app finds it when it runs outside tessaloo?");
        if (not_ignored)
            callout(ctx, quorl::kToneWarning, "Your .env isn't ignored by git",
                    "Its password would be committed. Adding it also adds .env to .gitignore.");
    } else if (asks) {
        muted(ctx, "This project has no .env yet. Make one with it, so the app finds it when it runs outside tessaloo?");
        if (not_ignored)
            callout(ctx, quorl::kToneBlue, ".env goes into .gitignore too",
                    "Git would commit a new .env, and the password with it. tessaloo adds .env to .gitignore so it "
                    "stays on this PC.");
    } else if (dialog.env.state == EnvState::SameUrl) {
        callout(ctx, quorl::kToneSuccess, ".env already has it", "The app finds this database wherever it runs from.");
    } else {
        // Reached for the states not named above, where .env has a URL of its own.
        callout(ctx, quorl::kToneWarning, ".env sets its own DATABASE_URL",
                "tessaloo leaves it alone and doesn't pass its own in, so the app keeps using the one in .env. Change "
                "it there to use this one.");
    }
    quorl::sheet_actions(ctx);
    if (asks) {
        c.cancel = button(ctx, "Not now", quorl::kButtonSecondary);
        // Adding to a .env and creating one raise the same action; only the label differs.
        if (button(ctx, dialog.env.exists ? "Add to .env" : "Create .env", quorl::kButtonPrimary, kEnvGlyph))
            c.chosen = PgAction{PgKind::AddToEnv, dialog.row, 0, false};
    } else {
        // Close sets the same flag as Cancel, so the dialog ends without an action.
        c.cancel = button(ctx, "Close", quorl::kButtonSecondary);
    }
    quorl::end_container(ctx);
    quorl::end_sheet(ctx);
    return c;
}

// Asks before the project's database is replaced. The copy can be chosen only while that server is
// ready.
Closing copy_dialog(quorl::Ctx& ctx, CopyDialog& dialog) {
    Closing c;
    quorl::SheetOptions options;
    options.width = kCopyWidth;
    if (!quorl::sheet(ctx, "Copy the data", c.open, options)) return c;
    const std::string yours = dialog.yours_major ? " " + std::to_string(*dialog.yours_major) : "";
    muted(ctx, "tessaloo reads your Postgres" + yours +
                   " and copies everything into its own database, replacing what is there. Yours is only read, never "
                   "changed.");
    line(ctx, dialog.masked_url);
    if (!dialog.ready) callout(ctx, quorl::kToneWarning, "tessaloo's Postgres isn't running", "Run it first, and wait for Ready.");
    // Only a warning, so Copy stays available: yours at 17 against 16 here shows it, while equal
    // or unknown majors don't. pg_dump refuses to read a server of a newer major than its own.
    if (dialog.yours_major && dialog.row_major && *dialog.row_major < *dialog.yours_major)
        callout(ctx, quorl::kToneWarning, "Yours is newer",
                "Yours is newer than tessaloo's Postgres " + std::to_string(*dialog.row_major) +
                    ": the copy can fail. Install the same major to be safe.");
    quorl::sheet_actions(ctx);
    c.cancel = button(ctx, "Cancel", quorl::kButtonSecondary);
    // `ready` is tested again beside the disabled flag, so the action doesn't depend on how the
    // widget treats a disabled button.
    if (button(ctx, "Copy", quorl::kButtonPrimary, kCopyGlyph, !dialog.ready) && dialog.ready)
        c.chosen = PgAction{PgKind::CopyData, dialog.row, 0, false};
    quorl::end_container(ctx);
    quorl::end_sheet(ctx);
    return c;
}

// Removes the row and, only if the box is ticked, its data.
Closing remove_dialog(quorl::Ctx& ctx, RemoveDialog& dialog) {
    Closing c;
    quorl::SheetOptions options;
    options.description = "Its server stops and the row goes. Your code isn't touched.";
    options.width = kRemoveWidth;
    if (!quorl::sheet(ctx, "Remove Postgres?", c.open, options)) return c;
    const std::string detail = "This project's database (" + std::to_string(dialog.data_mb) +
                               " MB) in tessaloo's folder. It can't be undone. Kept, a new install uses it again.";
    quorl::ToggleOptions box;
    box.description = detail;
    // The box is bound to the dialog's own state, so a tick lasts from one frame to the next and
    // is what the Remove action below carries.
    quorl::checkbox_with(ctx, "Also delete its data", dialog.delete_data, box);
    quorl::sheet_actions(ctx);
    c.cancel = button(ctx, "Cancel", quorl::kButtonSecondary);
    if (button(ctx, "Remove", quorl::kButtonDanger, kRemoveGlyph))
        c.chosen = PgAction{PgKind::Remove, dialog.row, 0, dialog.delete_data};
    quorl::end_container(ctx);
    quorl::end_sheet(ctx);
    return c;
}

}  // namespace

std::string_view install_subtitle(bool from_system) {
    if (from_system)
        return "tessaloo runs the Postgres of the system's postgresql package for this project only, with its data in "
               "tessaloo's own folder. Nothing is downloaded, and nothing in the system is changed.";
    return "tessaloo downloads the official Postgres for Windows into its own folder and runs it for this project "
           "only. Nothing is installed in Windows.";
}

std::optional<std::string> disk_use_text(std::uint32_t major) {
    // A major without a bundle has no size to quote, and the Install dialog then leaves the line
    // out.
    const PostgresBundle* bundle = bundle_of(major);
    if (!bundle) return std::nullopt;
    return "About " + std::to_string(bundle->installed_mb) + " MB on this PC for Postgres " + std::to_string(major) +
           ", shared by the projects that use it, plus this project's database (about 65 MB to start). It runs only "
           "when you press Run, on this PC only.";
}

// Runs once a frame while a dialog may be open. Without one it returns before anything is drawn or
// queued.
void draw_pg_dialog(quorl::Ctx& ctx, PgDialog& dialog, std::vector<PgAction>& actions) {
    Closing c;
    bool dismisses = false;
    std::uint64_t row = 0;
    if (auto* install = std::get_if<InstallDialog>(&dialog)) {
        c = install_dialog(ctx, *install);
        // Copied out now because the `install` pointer is no longer valid once the dialog is reset
        // below.
        dismisses = install->row_added;
        row = install->row;
    } else if (auto* connect = std::get_if<ConnectDialog>(&dialog)) {
        c = connect_dialog(ctx, *connect);
    } else if (auto* copy = std::get_if<CopyDialog>(&dialog)) {
        c = copy_dialog(ctx, *copy);
    } else if (auto* remove = std::get_if<RemoveDialog>(&dialog)) {
        c = remove_dialog(ctx, *remove);
    } else {
        return;
    }
    // The runtime is installed in a terminal beside the dialog, which stays
    // for the user's return.
    if (c.open && !c.cancel && c.chosen && c.chosen->kind == PgKind::InstallRuntime) {
        actions.push_back(*c.chosen);
        return;
    }
    // Still open with nothing chosen: the dialog stays for the next frame.
    if (!c.closes()) return;
    // Closed without installing: a row the Install dialog added for itself goes again.
    if (c.chosen) actions.push_back(*c.chosen);
    // Only a row that the dialog added itself is dismissed. With an action chosen the row is still
    // needed, since the action names it.
    if (dismisses && !c.chosen) actions.push_back({PgKind::DismissInstall, row, 0, false});
    // Comes after the actions are queued, and makes the next call return at once.
    dialog = std::monostate{};
    // Asks for another frame, because this one was already drawn with the dialog in it.
    ctx.repaint_requested = true;
}

}  // namespace pg
