/*
 * Holds the clone form's rules and draws it: which folder the typed texts name, whether a clone
 * may start, and the body and buttons for each state. Both draw_clone_body and draw_clone_buttons
 * switch on form.state, so they agree on what is shown. Drawing edits the form in place but runs
 * no clone: clicks that need work outside the form become CloneAction entries or a close result
 * for the caller. The checks run again as the form is drawn, and the folder look-up behind them is
 * cached in the form.
 */
#include "space/git/cloneform.h"

#include <filesystem>
#include <system_error>

#include "core/path.h"
#include "core/text.h"
#include "plat/listing.h"
#include "space/git/wizardkit.h"
#include "ui/widgets/alert.h"
#include "ui/widgets/button.h"
#include "ui/widgets/field.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/progress.h"
#include "ui/widgets/sheet.h"

namespace git {

namespace {

namespace fs = std::filesystem;

// Icons of the built-in icon font.
constexpr std::string_view kIconFolder = "\xEE\x89\x87";   // U+E247
constexpr std::string_view kIconSignIn = "\xEE\x92\xA3";   // U+E4A3
constexpr std::string_view kIconKey = "\xEE\x83\x80";      // U+E0C0
constexpr std::string_view kIconSignInGo = "\xEE\x84\x8B"; // U+E10B
constexpr std::string_view kIconBack = "\xEE\x81\x88";     // U+E048
constexpr std::string_view kIconDownload = "\xEE\x82\xB9"; // U+E0B9
constexpr std::string_view kIconClone = "\xEE\x82\xB2";    // U+E0B2

std::string trim(std::string_view s) {
    return std::string(core::trim(s));
}

quorl::LabelOptions small_text(float size, std::uint8_t colour) {
    quorl::LabelOptions o;
    o.size = size;
    o.colour = quorl::theme_marker(colour);
    o.width = 1;
    o.width_kind = static_cast<std::uint8_t>(quorl::SizeKind::Fill);
    return o;
}

std::string form_host(const CloneForm& form) {
    auto checked = check_clone_address(form.address);
    return checked ? checked->host : std::string();
}

}  // namespace

// A listing that succeeds settles it as empty or full. When it fails, symlink_status tells
// something that can't be listed from nothing at all; it doesn't follow links, so a link whose
// target is gone still counts as present.
FolderState folder_state(std::string_view path) {
    if (auto entries = plat::list_folder(path)) return entries->empty() ? FolderState::empty : FolderState::full;
    std::error_code ec;
    const auto status = fs::symlink_status(core::path_from_utf8(path), ec);
    return !ec && fs::exists(status) ? FolderState::unlistable : FolderState::missing;
}

CloneForm new_clone_form(std::string_view clone_into) {
    CloneForm form;
    form.clone_into = std::string(clone_into);
    return form;
}

void mark_clone_started(CloneForm& form, std::string_view target) {
    form.state = CloneCloning{};
    form.target = std::string(target);
}

// Trims both parts before joining, so the parent /srv and the name " app " give the folder app
// inside /srv. With one part blank the other comes back alone, so a result doesn't show that both
// were filled in. An absolute name would replace the parent in the join; check_folder_name rules
// that out by refusing slashes and colons.
std::string clone_target(const CloneForm& form) {
    const std::string parent = trim(form.clone_into), name = trim(form.folder_name);
    if (parent.empty()) return name;
    if (name.empty()) return parent;
    return core::path_to_utf8(core::path_from_utf8(parent) / core::path_from_utf8(name));
}

// Looks at the disk only when no state is cached or the target now names another path. The
// comparison uses normalised text, so /srv/./app reuses the answer for /srv/app. The answer holds
// until the path changes or cached_state is reset, as apply_clone_event does after a clone's
// result.
FolderState clone_target_state(CloneForm& form) {
    const std::string target = clone_target(form);
    if (form.cached_state &&
        core::path_from_utf8(target).lexically_normal() == core::path_from_utf8(form.cached_target).lexically_normal())
        return *form.cached_state;
    form.cached_target = target;
    form.cached_state = folder_state(target);
    return *form.cached_state;
}

// Empty text means the target can be used: a missing folder and an existing empty one both pass.
std::string_view clone_target_text(FolderState state) {
    if (state == FolderState::full) return "That folder isn't empty: pick another name or folder";
    if (state == FolderState::unlistable) return "A file has that name";
    return {};
}

// Judges the trimmed name, since clone_target trims it too. A final dot is refused because Windows
// drops it, so "app." would land in "app". Refusing "." and ".." keeps the target from being the
// parent itself or the folder above it.
bool check_folder_name(std::string_view name) {
    const std::string text = trim(name);
    if (text.empty() || text == "." || text == ".." || text.back() == '.') return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Read as unsigned: where char is signed, the UTF-8 bytes of a letter such as "é" would be
        // negative and be taken for control characters below.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) return false;
        if (std::string_view("\"*/:<>?\\|").find(static_cast<char>(c)) != std::string_view::npos) return false;
        // U+0080 to U+009F are C2 80 to C2 9F in UTF-8.
        if (c == 0xC2 && i + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            if (next >= 0x80 && next <= 0x9F) return false;
        }
    }
    return true;
}

// Gives the first problem in the order of the fields, or nothing when the clone may start. The
// name is checked before clone_target_state, so a name such as "a/b" never sends the look-up to
// some other folder. The form isn't const because that look-up fills its cache.
std::optional<std::string> clone_start_problem(CloneForm& form) {
    auto address = check_clone_address(form.address);
    if (!address) return address.error();
    const std::string parent = trim(form.clone_into);
    // A relative folder would depend on the process's current directory, so it is refused like a
    // blank one.
    if (parent.empty() || !core::path_from_utf8(parent).is_absolute()) return "Choose the folder to clone into";
    if (!check_folder_name(form.folder_name)) return "Give the new folder a name";
    const FolderState state = clone_target_state(form);
    if (state == FolderState::full) return "That folder isn't empty";
    if (state == FolderState::unlistable) return "A file has that name";
    return std::nullopt;
}

// Keeps the suggested name in step with the address until the user edits the name. An address that
// fails the check clears the suggestion, so the previous repository's name isn't left behind.
void address_changed(CloneForm& form) {
    if (form.name_edited) return;
    auto checked = check_clone_address(form.address);
    form.folder_name = checked ? checked->folder_name : std::string();
}

void draw_clone_parent_row(quorl::Ctx& ctx, CloneForm& form) {
    wizard_kit::open_field_row(ctx);
    quorl::TextFieldOptions parent;
    parent.label = "Clone into";
    parent.placeholder = "A folder";
    quorl::text_input(ctx, "clone-parent", form.clone_into, parent);
    quorl::ButtonOptions choose;
    choose.icon = kIconFolder;
    choose.tooltip = "Pick the folder to clone into";
    choose.variant = quorl::kButtonSecondary;
    // The click is only noted here; draw_clone_buttons turns it into an OpenPicker action when it
    // next runs.
    if (quorl::label_button(ctx, "Choose\xE2\x80\xA6##clone", choose)) form.pending_picker = ClonePicker::folder;
    quorl::end_container(ctx);
}

void draw_clone_address(quorl::Ctx& ctx, CloneForm& form, bool git_found) {
    if (!git_found) {
        quorl::AlertOptions warn;
        warn.kind = quorl::kToneWarning;
        warn.body = "Clone uses Git for Windows. Install it, then open Clone again.";
        quorl::alert(ctx, "Git isn't installed", warn);
    }
    quorl::TextFieldOptions url;
    url.label = "Repository address";
    url.placeholder = "https://git.example.com/you/app.git";
    url.hint = "https, ssh:// or git@host:path";
    url.autofocus = true;
    std::string url_error;
    // A blank address shows no error, so a fresh form doesn't open with a complaint;
    // clone_start_problem still checks it for the Clone button.
    if (!trim(form.address).empty())
        if (auto checked = check_clone_address(form.address); !checked) url_error = checked.error();
    if (!url_error.empty()) url.error = url_error;
    // The error texts were worked out before this frame's typing: a change
    // asks for one more frame, which shows them for the new text.
    if (quorl::text_input(ctx, "clone-url", form.address, url) & quorl::kFieldChanged) {
        address_changed(form);
        ctx.repaint_requested = true;
    }

    // Drawn before the help and the name error are worked out, so both already use a parent typed
    // in this frame.
    draw_clone_parent_row(ctx, form);

    const std::string parent = trim(form.clone_into);
    const std::string help = "A new folder in " + (parent.empty() ? std::string("the folder above") : parent);
    std::string name_error;
    if (!trim(form.folder_name).empty() && !check_folder_name(form.folder_name)) {
        name_error = std::string(kBadFolderNameText);
    } else if (!trim(form.folder_name).empty()) {
        name_error = std::string(clone_target_text(clone_target_state(form)));
    }
    quorl::TextFieldOptions name;
    name.label = "Folder name";
    name.hint = help;
    if (!name_error.empty()) name.error = name_error;
    if (quorl::text_input(ctx, "clone-name", form.folder_name, name) & quorl::kFieldChanged) {
        // From here on address_changed leaves the name alone, even when the user has emptied the
        // field.
        form.name_edited = true;
        ctx.repaint_requested = true;
    }
}

void draw_clone_key_row(quorl::Ctx& ctx, CloneForm& form, CloneAskSignIn& sign_in) {
    wizard_kit::open_field_row(ctx);
    quorl::TextFieldOptions key;
    key.label = "SSH key file";
    key.placeholder = "C:\\Users\\you\\.ssh\\id_ed25519";
    key.autofocus = true;
    quorl::text_input(ctx, "clone-key", sign_in.key_path, key);
    quorl::ButtonOptions choose;
    choose.icon = kIconKey;
    choose.tooltip = "Pick the private key file";
    choose.variant = quorl::kButtonSecondary;
    if (quorl::label_button(ctx, "Choose\xE2\x80\xA6##key", choose)) form.pending_picker = ClonePicker::key_file;
    quorl::end_container(ctx);
}

// Draws the fields for one kind of sign-in, chosen by token_mode, which apply_clone_event takes
// from the https flag of SignInNeeded. The texts are typed straight into the CloneAskSignIn state,
// where draw_clone_buttons reads them; replacing that state drops them.
void draw_clone_sign_in(quorl::Ctx& ctx, CloneForm& form, CloneAskSignIn& sign_in) {
    const std::string host = form_host(form);
    const std::string title = sign_in.kept_sign_in_failed ? "The sign-in kept for " + host + " didn't work"
                                                          : host + " needs you to sign in";
    const std::string detail =
        sign_in.token_mode
            ? "Paste a personal access token that can read this repository. tessaloo keeps it sealed for you on "
              "this PC and uses it for " + host + " from now on."
            : "Choose the SSH key file that " + host +
                  " knows (one without a passphrase). tessaloo keeps where it is, sealed, and uses it for " + host +
                  " from now on.";
    quorl::AlertOptions callout;
    callout.kind = quorl::kToneBlue;
    callout.icon = kIconSignIn;
    callout.body = detail;
    quorl::alert(ctx, title, callout);
    if (sign_in.token_mode) {
        quorl::TextFieldOptions token;
        token.label = "Token";
        token.password = true;
        token.autofocus = true;
        quorl::text_input(ctx, "clone-token", sign_in.token, token);
        quorl::TextFieldOptions user;
        user.label = "User name (if your host asks for one)";
        user.placeholder = "x-access-token";
        quorl::text_input(ctx, "clone-user", sign_in.user, user);
    } else {
        draw_clone_key_row(ctx, form, sign_in);
    }
}

void draw_clone_body(quorl::Ctx& ctx, CloneForm& form, bool git_found) {
    if (std::holds_alternative<CloneEditing>(form.state)) {
        draw_clone_address(ctx, form, git_found);
    } else if (auto* cloning = std::get_if<CloneCloning>(&form.state)) {
        quorl::label(ctx, "Into " + form.target, small_text(13, 6));
        quorl::ProgressOptions bar;
        bar.label = cloning->phase;
        bar.width = 1;
        bar.width_kind = static_cast<std::uint8_t>(quorl::SizeKind::Fill);
        // Without a known percentage the bar shows activity only; with one, 45 is passed on as
        // 0.45.
        bar.indeterminate = !cloning->percent_known;
        bar.show_percent = cloning->percent_known;
        quorl::progress_bar(ctx, static_cast<float>(cloning->percent) / 100.0f, bar);
        quorl::label(ctx, "If Git Credential Manager asks you to sign in, its window may be behind this one.",
                     small_text(12, 7));
    } else if (auto* sign_in = std::get_if<CloneAskSignIn>(&form.state)) {
        draw_clone_sign_in(ctx, form, *sign_in);
    } else if (auto* failed = std::get_if<CloneFormFailed>(&form.state)) {
        quorl::AlertOptions error;
        error.kind = quorl::kToneDanger;
        error.body = failed->message;
        quorl::alert(ctx, "The clone failed", error);
    }
}

// Returns true when the user asked to close the dialog. Actions are appended, so entries already
// in the list stay.
bool draw_clone_buttons(quorl::Ctx& ctx, CloneForm& form, bool git_found, std::vector<CloneAction>& actions) {
    if (form.pending_picker != ClonePicker::none) {
        actions.push_back(clone_action::OpenPicker{form.pending_picker});
        // Cleared as it is handed over, so one click gives one OpenPicker rather than another on
        // each later frame.
        form.pending_picker = ClonePicker::none;
    }
    bool close = false;
    quorl::ButtonOptions ghost;
    ghost.variant = quorl::kButtonGhost;
    if (std::holds_alternative<CloneEditing>(form.state)) {
        if (quorl::label_button(ctx, "Cancel", ghost)) close = true;
        if (!git_found) {
            quorl::ButtonOptions get;
            get.variant = quorl::kButtonPrimary;
            get.icon = kIconDownload;
            get.tooltip = kGitDownloadAddress;
            if (quorl::label_button(ctx, "Get Git for Windows", get)) actions.push_back(clone_action::OpenGitDownload{});
        } else {
            // Worked out anew for each drawing, so the button and its tooltip follow the typing.
            const std::optional<std::string> problem = clone_start_problem(form);
            quorl::ButtonOptions start;
            start.variant = quorl::kButtonPrimary;
            start.icon = kIconClone;
            start.disabled = problem.has_value();
            if (problem) start.tooltip = *problem;
            if (quorl::label_button(ctx, "Clone", start) && !problem)
                actions.push_back(clone_action::Start{trim(form.address), clone_target(form), std::nullopt});
        }
    } else if (std::holds_alternative<CloneCloning>(form.state)) {
        quorl::ButtonOptions cancel;
        cancel.variant = quorl::kButtonSecondary;
        cancel.tooltip = "Stops git and removes the half-made folder";
        // The click leaves the state as it is; the dialog returns to editing when the
        // CloneCancelled result arrives.
        if (quorl::label_button(ctx, "Cancel clone", cancel)) actions.push_back(clone_action::Cancel{});
    } else if (auto* sign_in = std::get_if<CloneAskSignIn>(&form.state)) {
        if (quorl::label_button(ctx, "Cancel", ghost)) close = true;
        std::optional<SignIn> given;
        std::string_view missing;
        if (sign_in->token_mode) {
            // A token of blanks counts as missing, while the user name may stay empty.
            if (!trim(sign_in->token).empty()) given = TokenSignIn{trim(sign_in->user), trim(sign_in->token)};
            else missing = "Paste the token first";
        } else {
            if (!trim(sign_in->key_path).empty()) given = KeySignIn{trim(sign_in->key_path)};
            else missing = "Choose the key file first";
        }
        quorl::ButtonOptions go;
        go.variant = quorl::kButtonPrimary;
        go.icon = kIconSignInGo;
        go.disabled = !given;
        if (!given) go.tooltip = missing;
        // Starts the clone again from the form's own address and folder, this time with the
        // sign-in. The action takes over the contents of given, so nothing after this may read
        // them.
        if (quorl::label_button(ctx, "Sign in and clone", go) && given)
            actions.push_back(clone_action::Start{trim(form.address), clone_target(form), std::move(given)});
    } else if (std::holds_alternative<CloneFormFailed>(form.state)) {
        if (quorl::label_button(ctx, "Close", ghost)) close = true;
        quorl::ButtonOptions back;
        back.variant = quorl::kButtonPrimary;
        back.icon = kIconBack;
        // Only the state is replaced, so the address, parent folder and name are still there to
        // correct.
        if (quorl::label_button(ctx, "Back", back)) form.state = CloneEditing{};
    }
    return close;
}

}  // namespace git
