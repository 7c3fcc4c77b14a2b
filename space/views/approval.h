#pragma once
// The command approval dialog's body and footer: why the commands are
// needed, the whole command text (wrapped, scrolling past its limit, with
// the syntax colours where the highlighter gives them and the plain colour
// everywhere else), "Deny" and a two-click "Approve and run".

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/ctx.h"
#include "ui/widgets/sheet.h"

namespace views {

inline constexpr std::uint8_t undecided = 2;

struct ApprovalRequest {
    std::string reason;
    std::string commands;  // one command a line
    std::string shell;     // the shell that will run them, for the title
    float height = 0;      // the caller's height; the command view's limit follows it
    float width = 400;     // the width the commands wrap at, in units
    bool sample = false;   // the caller marks a sample request
};

void command_approval_body(quorl::Ctx& ctx, const ApprovalRequest& request);
// Writes 0 (Deny) or 1 (the armed second click of Approve and run) into
// `decision`; true when approved in this frame.
bool command_approval_footer(quorl::Ctx& ctx, std::uint8_t& decision);

// The dialog around the body and footer: a backdrop dim of 0.7 unless the
// options give one, the window's own surface in the dark theme. It runs
// nothing; while open it writes the decision, and the caller closes it once
// the decision is no longer `undecided`.
void command_approval_dialog(quorl::Ctx& ctx, std::string_view title, bool& open, quorl::SheetOptions options,
                             const ApprovalRequest& request, std::uint8_t& decision);

// The command view's height limit for a caller's height: H - 260, kept
// within 90..240.
float command_view_limit(float height);

// One row of wrapped command text: bytes [start, end) of line `line`.
struct CommandRow {
    std::size_t line = 0, start = 0, end = 0;
};
// Every line cut into rows of at most `columns` characters; an empty line
// is one empty row.
std::vector<CommandRow> wrap_rows(std::string_view text, std::size_t columns);

// A run of one line's bytes in one colour: a token's kind, or plain (kind 0)
// for the bytes between tokens and past the last token kept.
struct ColourRun {
    std::size_t start = 0, end = 0;
    std::uint8_t kind = 0;
};
std::vector<ColourRun> colour_runs(std::string_view line, std::string_view language, bool& in_block_comment);

}  // namespace views
