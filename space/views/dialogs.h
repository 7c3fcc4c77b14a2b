#pragma once
// The footers of the overlay's small dialogs (API key, project files,
// rename), the notice shown when a project has no index.md, and the shell
// every other owner's dialog is drawn in: the dialog frame with its
// backdrop, a body container, the owner's body and footer.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "space/views/actions.h"
#include "ui/ctx.h"
#include "ui/widgets/sheet.h"

namespace views {

// Text with white space at both ends cut off.
std::string trim_text(std::string_view text);

// Each footer closes the dialog's footer row itself. A flag is either
// written with the click or ORed with it (keeping a true that Enter in a
// field already put there).
void api_key_dialog_footer(quorl::Ctx& ctx, bool& cancel, bool& save, std::string_view key);
void project_files_dialog_footer(quorl::Ctx& ctx, bool& cancel, const std::vector<std::string>& files,
                                 const std::vector<std::string>& saved, bool& save);
void rename_dialog_footer(quorl::Ctx& ctx, bool& cancel, bool& rename, bool empty_allowed, std::string_view name);
void missing_index_notice(quorl::Ctx& ctx, std::vector<OverlayAction>& actions);

// Whether any open file differs from the text it was loaded with.
bool files_changed(const std::vector<std::string>& files, const std::vector<std::string>& saved);

// The body container of a dialog shell.
struct ShellBody {
    std::optional<std::string_view> scroll_label;  // a scrolling column with this id, else a plain column
    float gap = 12;
    float height = 0;  // above 0: the column's height (a plain column)
    float available = 0;  // a scrolling column is at most available - 200 tall, never below 120
};

// Draws the dialog; the body and footer run only while it is open. A
// backdrop dim of 0 becomes 0.7. In the dark theme the dialog's surface is
// the window's own background.
void dialog_shell(quorl::Ctx& ctx, std::string_view title, bool& open, quorl::SheetOptions options,
                  const ShellBody& body, const std::function<void()>& draw_body,
                  const std::function<void()>& draw_footer = {});

// The height a scrolling dialog body may take.
float scrolling_body_height(float available);

// Runs `draw` with theme colour 3 replaced by theme colour 1 in the dark theme.
void with_window_surface(quorl::Ctx& ctx, const std::function<void()>& draw);

}  // namespace views
