/*
 * Builds the command line for the elevated step, starts it through an ElevatedRunner, and on the
 * elevated side parses that line again and carries it out. The two sides share only the command
 * line and an exit code, so admin_step_arguments and parse_enable_arguments have to change
 * together. run_pack_mode is the way in from the program's arguments. Programs, digests and
 * deletions go through EnableSystem, which system_enable_step fills with the real calls.
 */
#include "space/linux/adminstep.h"

#include <filesystem>

#include "core/path.h"
#include "plat/captured.h"
#include "plat/host.h"
#include "plat/launch.h"
#include "plat/paths.h"
#include "plat/runonce.h"
#include "space/linux/downloads.h"
#include "space/services/download.h"

namespace pack {

namespace {

// dism and msiexec may take a quarter of an hour on a slow disk.
constexpr std::chrono::minutes kStepProgramLimit{30};

// Any value but 0 and 1 becomes "unknown", which run_enable_step handles like "off": only "on"
// skips dism.
std::string_view vmp_word(std::uint8_t state) {
    if (state == 0) return "on";
    if (state == 1) return "off";
    return "unknown";
}

}  // namespace

// State 1 with the installer C:\a b\w.msi gives: --pack-enable --vmp off --msi "C:\a b\w.msi". The
// quotes keep a path with spaces one word for the parser.
std::string admin_step_arguments(std::uint8_t vmp_state, const std::optional<std::string>& installer, bool fail) {
    std::string text = "--pack-enable --vmp " + std::string(vmp_word(vmp_state));
    if (installer) text += " --msi \"" + *installer + "\"";
    if (fail) text += " --fail";
    return text;
}

// An empty path counts as no path; otherwise the stored command would start with a bare pair of
// quotes and name no program.
std::optional<std::string> continue_command(const std::optional<std::string>& program) {
    if (!program || program->empty()) return std::nullopt;
    return "\"" + *program + "\" --pack-continue";
}

bool set_continue_after_restart(bool on) {
    const std::optional<std::string> command = on ? continue_command(plat::program_path()) : std::nullopt;
    // With `on` but no program path, `command` is empty, so the call removes instead of stores;
    // the second half then turns the result into false.
    return plat::set_runonce_command(command) && (!on || command);
}

std::expected<int, AdminFailure> run_admin_step(const std::optional<std::string>& program, std::uint8_t vmp_state,
                                                const std::optional<std::string>& installer, bool fail,
                                                const ElevatedRunner& run_elevated) {
    if (!program || program->empty())
        return std::unexpected(AdminFailure{AdminCause::step_failed, "The program's own path wasn't found"});
    const plat::ElevatedRun run = run_elevated(*program, admin_step_arguments(vmp_state, installer, fail));
    // A value means the step ran, not that it worked: 0, 3010 and 10 all come back this way, and
    // the caller has to tell them apart.
    if (run.launched) return static_cast<int>(run.code);
    if (run.code == plat::kElevationDeclined) return std::unexpected(AdminFailure{AdminCause::prompt_closed, ""});
    return std::unexpected(AdminFailure{AdminCause::step_failed, "Windows error " + std::to_string(run.code)});
}

std::expected<EnableRequest, std::string> parse_enable_arguments(std::span<const std::string> words) {
    EnableRequest request;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        // `++i` consumes the option's value. An option that stands last has none, fails this test
        // and ends in the refusal below. If an option is repeated, the last value wins.
        if (word == "--vmp" && i + 1 < words.size()) {
            request.vmp = words[++i];
            if (request.vmp != "on" && request.vmp != "off" && request.vmp != "unknown")
                return std::unexpected("--vmp takes on, off or unknown, not " + request.vmp);
        } else if (word == "--msi" && i + 1 < words.size()) {
            request.msi = words[++i];
            // A path that reads as an option never reaches msiexec as one.
            if (request.msi->empty() || request.msi->starts_with('-') || request.msi->starts_with('/'))
                return std::unexpected("--msi takes the installer's path, not " + *request.msi);
        } else if (word == "--fail") {
            request.fail = true;
        } else {
            return std::unexpected("--pack-enable doesn't take " + word);
        }
    }
    // Accepted values are never empty, so an empty `vmp` can only mean that --vmp wasn't given.
    if (request.vmp.empty()) return std::unexpected(std::string("--pack-enable needs --vmp on, off or unknown"));
    return request;
}

EnableSystem system_enable_step() {
    EnableSystem system;
    system.run = [](const std::string& program, const std::vector<std::string>& args) -> std::optional<int> {
        plat::CapturePlan plan;
        plan.program = program;
        plan.args = args;
        auto run = plat::run_captured(plan, kStepProgramLimit);
        // A program that didn't start and one that ran past the limit look the same to
        // run_enable_step: no exit code, so the step counts as failed.
        if (!run || run->timed_out) return std::nullopt;
        return run->exit_code;
    };
    system.system_program = [](std::string_view name) { return services::system32_program(name); };
    system.file_sha256 = [](std::string_view path) -> std::optional<std::string> {
        auto digest = services::sha256_file(path);
        if (!digest) return std::nullopt;
        return *digest;
    };
    system.remove_file = [](std::string_view path) {
        // This overload reports an error through `ignored` instead of throwing, so a file that
        // can't be deleted doesn't change the step's exit code.
        std::error_code ignored;
        std::filesystem::remove(core::path_from_utf8(path), ignored);
    };
    system.installer_digest = DownloadSettings{}.installer_digest;
    return system;
}

// The feature comes first, and its failure returns before the installer is looked at. `fail` ends
// the step before any program runs.
int run_enable_step(const EnableRequest& request, const EnableSystem& system) {
    if (request.fail) return kFeatureNotEnabled;
    bool restart = false;
    if (request.vmp != "on") {
        const std::optional<int> dism = system.run(system.system_program("dism.exe"),
                                                   {"/online", "/enable-feature", "/featurename:VirtualMachinePlatform",
                                                    "/all", "/norestart"});
        if (!dism) return kFeatureNotEnabled;
        // 3010 is success with a restart pending. It is only remembered here, so the installer
        // still runs and one restart serves both: dism 3010 and msiexec 0 give 3010.
        if (*dism == kStepNeedsRestart) restart = true;
        else if (*dism == kDismPolicyBlocked) return kFeatureBlockedByPolicy;
        else if (*dism != 0) return kFeatureNotEnabled;
    }
    if (request.msi) {
        // The installer was checked when it was downloaded; the elevated
        // side checks it again, as it runs with the administrator's rights.
        const std::optional<std::string> digest = system.file_sha256(*request.msi);
        // A published digest that isn't SHA-256 text, a file that can't be read and a mismatch all
        // end the same way: the file is deleted and msiexec never starts.
        if (!is_sha256_text(system.installer_digest) || !digest || !same_digest(*digest, system.installer_digest)) {
            system.remove_file(*request.msi);
            return kInstallerDamaged;
        }
        const std::optional<int> msi =
            system.run(system.system_program("msiexec.exe"), {"/i", *request.msi, "/qn", "/norestart"});
        if (!msi) return kInstallerFailed;
        if (*msi == kStepNeedsRestart) restart = true;
        else if (*msi != 0) return kInstallerFailed;
    }
    return restart ? kStepNeedsRestart : kStepDone;
}

// args[0] is the program itself and args[1] the mode. No value tells the caller to go on with its
// normal start.
std::optional<int> run_pack_mode(std::span<const std::string> args, const EnableSystem& system,
                                 const std::function<void(std::string_view)>& say) {
    if (args.size() < 2) return std::nullopt;
    const std::string& mode = args[1];
    if (mode != "--pack-enable" && mode != "--pack-firmware-restart" && mode != "--pack-continue") return std::nullopt;
    if (!plat::has_wsl()) {
        say(plat::kPackOnlyOnWindows);
        return 1;
    }
    // Comes after the has_wsl check, so that resuming where there is no pack also gives the
    // message and 1.
    if (mode == "--pack-continue") return std::nullopt;
    if (mode == "--pack-firmware-restart") {
        const std::optional<int> accepted = system.run(system.system_program("shutdown.exe"), {"/r", "/fw", "/t", "0"});
        // An empty optional isn't equal to 0, so a shutdown.exe that didn't start gives 1 as well.
        return accepted == 0 ? 0 : 1;
    }
    auto request = parse_enable_arguments(args.subspan(2));
    if (!request) {
        say(request.error());
        // Refused arguments share the code of a feature that wasn't enabled, so the waiting side
        // sees a failed step.
        return kFeatureNotEnabled;
    }
    return run_enable_step(*request, system);
}

std::optional<int> run_pack_mode(std::span<const std::string> args) {
    return run_pack_mode(args, system_enable_step(), [](std::string_view text) {
        (void)plat::write_std(plat::StdStream::Error, "tessaloo: " + std::string(text) + "\n");
    });
}

}  // namespace pack
