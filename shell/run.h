#pragma once
// run_program: chooses each pipeline stage's program (built-in, program,
// batch file, script, or a command of the command processor), connects the
// stages with pipes, applies redirections, starts them and waits.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "plat/launch.h"
#include "shell/parse.h"
#include "shell/state.h"

namespace shell {

struct ExpandedRedirect {
    RedirectKind kind = RedirectKind::Output;
    bool append = false;
    std::string target;  // empty for ErrorToOutput and OutputToError
};

struct ExpandedCommand {
    std::vector<std::string> args;  // the first is the command name
    std::vector<ExpandedRedirect> redirects;
};

using Variables = std::map<std::string, std::optional<std::string>>;

// The status of the last stage, or the failure that stopped the pipeline.
StepResult run_program(const std::vector<ExpandedCommand>& pipeline, const Variables& variables,
                       const std::optional<std::string>& search_path, bool inherit_stdin);

// What starts for one stage: the program, its arguments and environment.
struct StageCommand {
    plat::LaunchPlan plan;
};
std::expected<StageCommand, Failure> prepare_stage(const std::vector<std::string>& args, const Variables& variables,
                                                   const std::optional<std::string>& search_path);

// The variable, set to "%" for the command processor, through which a % in a
// word reaches the command literally.
inline constexpr std::string_view cmd_percent_variable = "TESSALOO_PERCENT";

// One word for the command processor's command line, quoted so that it can
// never end the command or start another: it is enclosed in (escaped) double
// quotes when it holds a space or a separator, every character the command
// processor acts on (" & | < > ^ ( ) !) is escaped with ^, which it removes
// again before the command sees the word, and each % becomes
// %TESSALOO_PERCENT%.
std::string quote_for_cmd(std::string_view word);
// The command line tail that runs `words` through the command processor:
// /d /s /c "WORD WORD ...".
std::string cmd_command_tail(const std::vector<std::string>& words);
// The tail that starts a batch file with its arguments, or nothing when an
// argument cannot reach the script unchanged (a " or % or a line break).
std::optional<std::string> batch_command_tail(std::string_view script, const std::vector<std::string>& args);

// The interpreter named by a script's first bytes ("#!..."), or nothing.
std::optional<std::string> interpreter_from_hashbang(std::string_view first_bytes);

}  // namespace shell
