/*
 * Runs the pack's set-up as a loop over numbered phases, fed by the callbacks of a SetupPlatform.
 * run_pack_setup picks the phase to begin with and walks upwards from it: the archive one phase
 * fetches is imported by the next, and the server one phase starts is linked by the last and
 * handed to the caller. A step's error becomes a SetupCause, which setup_failure turns into the
 * words the user sees. setup.json carries an awaited restart from one run to the next.
 * system_setup_platform supplies the real machine's answers, and setup_pack joins the two.
 */
#include "space/linux/setup.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "core/file.h"
#include "core/json.h"
#include "core/path.h"
#include "plat/paths.h"
#include "plat/usage.h"
#include "plat/virt.h"
#include "space/linux/wsl.h"

namespace pack {

namespace {

constexpr std::size_t kMaxSetupJson = 64 * 1024;
// Indexed by the kPhase numbers, so the order must follow theirs. setup.json stores these words:
// after a change here, a phase saved under the old word reads back as unset.
constexpr std::string_view kPhaseWords[] = {"enable", "restart", "rootfs", "import", "start", "link"};

std::string setup_path(std::string_view folder) {
    return core::path_to_utf8(core::path_from_utf8(folder) / "setup.json");
}

// Takes one leading plus and then digits only, so "-1", "1.5" and "1e3" give nothing. No 64-bit
// value needs more than twenty digits; a longer text is refused even if it only has leading zeros.
std::optional<std::uint64_t> decimal_u64(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty() || text.size() > 20) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
        // Tested before the multiplication, which would wrap silently. After 1844674407370955161,
        // a digit of 5 gives the largest 64-bit value and passes; for 6 the bound drops to
        // 1844674407370955160 and the text is refused.
        if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

SetupCause from_download(const DownloadFailure& failure) {
    switch (failure.cause) {
        case DownloadCause::step_failed: return make_cause(CauseKind::step_failed, failure.detail);
        case DownloadCause::damaged_download: return make_cause(CauseKind::damaged_download, "");
        case DownloadCause::no_published_pack: return make_cause(CauseKind::no_published_pack, "");
        case DownloadCause::no_installer: return make_cause(CauseKind::manual_install, "");
        case DownloadCause::download_failed: break;
    }
    return make_cause(CauseKind::download_failed, failure.detail);
}

// Decides both whether the enable phase downloads the installer and whether its size counts
// towards the disk space asked for, so the two agree.
bool must_install_wsl(const FeatureCheck& check) { return check.wsl_state != 2 || check.version_verdict != 0; }

}  // namespace

SetupCause make_cause(CauseKind kind, std::string text) {
    SetupCause cause;
    cause.kind = kind;
    cause.text = std::move(text);
    return cause;
}

// A phase of 6 or more gives an empty view instead of a read past the array.
std::string_view phase_word(std::uint8_t phase) { return phase < 6 ? kPhaseWords[phase] : std::string_view(); }

std::optional<std::uint8_t> phase_of_word(std::string_view word) {
    for (std::uint8_t i = 0; i < 6; ++i)
        if (kPhaseWords[i] == word) return i;
    return std::nullopt;
}

// The two fields are read independently: an unknown phase word still leaves restart_boot in force.
// The boot time is taken as the number's text, so it is not rounded through a floating-point
// value.
SetupState read_setup_state(std::string_view folder) {
    auto text = core::read_file(setup_path(folder), kMaxSetupJson);
    if (!text) return {};
    auto json = core::json_parse(*text);
    if (!json || !json->is_object()) return {};
    SetupState state;
    if (const core::Json* boot = json->get("restart_boot"))
        if (auto digits = boot->as_number_text()) state.restart_boot = decimal_u64(*digits);
    if (const core::Json* phase = json->get("phase"))
        if (const core::JsonText* word = phase->as_string()) state.phase = phase_of_word(word->view());
    return state;
}

// An unset field is left out of the object, so saving after restart_boot was reset removes it from
// the file. An error in creating the folder is dropped; the result tells only whether the file was
// written.
bool write_setup_state(std::string_view folder, const SetupState& state) {
    std::error_code ignored;
    std::filesystem::create_directories(core::path_from_utf8(folder), ignored);
    core::Json object = core::Json::object();
    if (state.phase) object.set("phase", core::Json::string(phase_word(*state.phase)));
    if (state.restart_boot) object.set("restart_boot", core::Json::number_text(std::to_string(*state.restart_boot)));
    return core::write_file_atomic(setup_path(folder), core::json_to_text(object) + "\n").has_value();
}

// Works in whole seconds: a clock at 1000 and 400999 ms since the start give 1000 - 400 = 600. A
// clock before 1970, or one showing less than the time since the start, gives 0 instead of an
// unsigned wrap.
std::uint64_t boot_time_from(std::int64_t now_seconds, std::uint64_t milliseconds_since_boot) {
    if (now_seconds < 0) return 0;
    const std::uint64_t up = milliseconds_since_boot / 1000;
    const std::uint64_t now = static_cast<std::uint64_t>(now_seconds);
    return now < up ? 0 : now - up;
}

// 3758096384 gives "3.5 GB"; 2147483648 prints as "2.0" and is cut to "2 GB". Rounding comes
// first, so 4290000000, about 3.995, reads "4 GB".
std::string gigabytes_text(std::uint64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(bytes) / 1073741824.0);
    std::string number = text;
    if (number.ends_with(".0")) number.resize(number.size() - 2);
    return number + " GB";
}

// Looks at the first two characters only: "d:/x" gives "D:". The fallback is worded to fit the
// same place in the disk message, "free on your system drive".
std::string drive_label(std::string_view path) {
    if (path.size() >= 2 && path[1] == ':' &&
        ((path[0] >= 'a' && path[0] <= 'z') || (path[0] >= 'A' && path[0] <= 'Z'))) {
        const char letter = path[0] >= 'a' ? static_cast<char>(path[0] - 'a' + 'A') : path[0];
        return std::string(1, letter) + ":";
    }
    return "your system drive";
}

// The phase is more than recorded: download_failed and step_failed choose their words by it.
// Fields a branch does not set keep their defaults, so `kind` stays 3 and `detail` empty.
SetupFailure setup_failure(const SetupCause& cause, std::uint8_t phase) {
    SetupFailure f;
    f.phase = phase;
    const std::string exit_line = "\nexit code " + std::to_string(cause.exit_code);
    switch (cause.kind) {
        case CauseKind::virtualization_off:
            f.title = "Virtualization is off on this PC";
            f.text = "Turn it on in your PC's BIOS settings, then press Retry.";
            f.kind = 0;
            break;
        case CauseKind::prompt_closed:
            f.title = "The admin prompt was closed";
            f.text = "Setting up needs one admin prompt. Press Retry and choose Yes.";
            break;
        case CauseKind::admin_exit_code:
            f.detail = exit_line;
            if (cause.exit_code == kFeatureNotEnabled) {
                f.title = "Windows didn't turn on Virtual Machine Platform";
                f.text = "Nothing was changed. Restart your PC and press Retry. If it keeps failing, use Do it myself.";
            } else if (cause.exit_code == kFeatureBlockedByPolicy) {
                f.title = "Virtual Machine Platform is blocked on this PC";
                f.text = "Your company's settings don't allow this Windows feature. Ask your IT department to allow "
                         "\"Virtual Machine Platform\". Nothing was changed, and everything else in tessaloo keeps "
                         "working.";
                // Takes out the exit code set above; the other admin exit codes keep it in the
                // detail.
                f.detail.clear();
                f.kind = 1;
            } else if (cause.exit_code == kInstallerDamaged) {
                f.title = "Linux support for Windows didn't download correctly";
                f.text = "It was deleted. Press Retry to download it again.";
            } else if (cause.exit_code == kInstallerFailed) {
                f.title = "Windows couldn't install Linux support";
                f.text = "Restart your PC and press Retry. If it keeps failing, use Do it myself.";
            } else {
                f.title = "The admin step stopped unexpectedly";
                f.text = "Nothing was left half-done. Press Retry.";
            }
            break;
        case CauseKind::no_published_pack:
            f.title = "The pack can't be downloaded yet";
            f.text = "This build of tessaloo has no published pack. Developers: build one with pack/build.sh.";
            break;
        case CauseKind::download_failed:
            f.title = phase == kPhaseEnable ? "Linux support for Windows couldn't be downloaded"
                                            : "The pack couldn't be downloaded";
            f.text = "Check your connection and press Retry.";
            f.detail = cause.text;
            break;
        case CauseKind::damaged_download:
            f.title = "The pack's download was damaged";
            f.text = "It was deleted. Press Retry to download it again.";
            break;
        case CauseKind::step_failed:
            f.detail = cause.text;
            if (phase == kPhaseImport) {
                f.title = "The pack couldn't be installed";
                f.text = "Nothing was left half-installed. Make sure there's 1 GB free on your system drive, then "
                         "press Retry.";
            } else if (phase == kPhaseStart) {
                f.title = "The pack didn't start";
                f.text = "Press Retry. If it keeps failing, restart your PC.";
            } else if (phase == kPhaseLink) {
                f.title = "tessaloo can't reach the pack";
                f.text = "Something on this PC blocks local connections to it (a firewall or VPN can). Press Retry; "
                         "if it keeps failing, mirrored networking in Settings can help.";
            } else {
                f.title = "This step didn't finish";
                f.text = "Press Retry.";
            }
            break;
        case CauseKind::too_little_memory:
            f.title = "This PC has too little memory for the pack";
            f.text = "The pack needs a PC with at least " + gigabytes_text(4294967296) + " of memory, and this one has " +
                     gigabytes_text(cause.memory) +
                     ". Nothing was changed, and everything else in tessaloo keeps working.";
            f.kind = 2;
            break;
        case CauseKind::not_enough_disk:
            f.title = "Not enough free disk space for the pack";
            f.text = "It needs " + gigabytes_text(cause.need) + " free on " + cause.drive + ", and there's " +
                     gigabytes_text(cause.free) + ". Free up some space, then press Retry. Nothing was changed.";
            f.kind = 2;
            break;
        case CauseKind::manual_install:
            f.title = "Install Linux support for Windows yourself";
            f.text = "This build of tessaloo has no checksum for Microsoft's installer, so it doesn't download it. "
                     "Use Do it myself, then press Retry.";
            f.manual = true;
            break;
    }
    return f;
}

// The features are read once and `check` is not refreshed, even after the admin step has changed
// the machine; only platform.registered() asks again during the run.
SetupOutcome run_pack_setup(std::string_view folder, const SetupPlatform& platform, const SetupProgress& progress) {
    const FeatureCheck check = platform.check_features();
    SetupState state = read_setup_state(folder);
    const std::uint64_t boot = platform.boot_time();
    std::uint8_t start = kPhaseEnable;
    bool checked = false;
    if (state.restart_boot) {
        // Takes the smaller from the larger, since both are unsigned. Boot times worked out from
        // the clock can shift a little within one boot: a saved 1000 against 1100 is 100 apart and
        // counts as the same boot, against 1120 it is 120 apart and counts as another.
        const std::uint64_t apart = *state.restart_boot > boot ? *state.restart_boot - boot : boot - *state.restart_boot;
        if (apart < kSameBootSeconds) {
            start = kPhaseRestart;
            // Skips the virtualization, memory and disk checks, as the loop will end at its first
            // phase with RestartNeeded.
            checked = true;
        } else {
            // Cleared in memory only. The file loses the field at the next write, after a finished
            // phase; a run that fails before that leaves the old time there, to be compared again.
            state.restart_boot.reset();
            (void)platform.continue_after_restart(false);
        }
    }
    if (!checked) {
        if (!check.virtualization_on) return setup_failure(make_cause(CauseKind::virtualization_off), kPhaseEnable);
        // A version_verdict of 1 forces the enable phase by itself. Any other value but 0 does
        // not, yet must_install_wsl still adds the installer once one of the other two states has
        // led there.
        const bool current = check.vmp_state == 0 && check.wsl_state == 2 && check.version_verdict != 1;
        if (!current) start = kPhaseEnable;
        else start = check.pack_registered ? kPhaseStart : kPhaseRootfs;
        // A registered pack has nothing left to download or import, so low memory or disk does not
        // stop it from being started.
        if (start != kPhaseStart) {
            const SpaceCheck space = platform.check_space();
            // An amount of 0 lets the run go on, and so does an unset free space further down:
            // only a known shortage ends it.
            if (space.memory >= 1 && space.memory < kMinMemory) {
                SetupCause cause = make_cause(CauseKind::too_little_memory);
                cause.memory = space.memory;
                return setup_failure(cause, start);
            }
            std::uint64_t need = kDiskNeed;
            if (start == kPhaseEnable && must_install_wsl(check)) need += kInstallerSize;
            if (space.free && *space.free < need) {
                SetupCause cause = make_cause(CauseKind::not_enough_disk);
                cause.drive = space.drive;
                cause.need = need;
                cause.free = *space.free;
                return setup_failure(cause, start);
            }
        }
    }

    // Both are filled by an earlier phase of the same run. `start` is never kPhaseImport or
    // kPhaseLink, so an import follows a fetch and a link follows a start that set `server`. A new
    // way to choose `start` must keep this, or the link phase would dereference an empty optional.
    std::string archive;
    std::optional<PackServer> server;
    for (std::uint8_t phase = start; phase <= kPhaseLink; ++phase) {
        // Passed over unless the run begins here: an admin step that needs no restart leads
        // straight on to the rootfs.
        if (phase == kPhaseRestart && start != kPhaseRestart) continue;
        progress(phase, false, 0);
        const ProgressSink sink = [&, phase](bool known, float fraction) { progress(phase, known, fraction); };
        switch (phase) {
            case kPhaseEnable: {
                std::optional<std::string> installer;
                if (must_install_wsl(check)) {
                    auto got = platform.download_installer(sink);
                    if (!got) return setup_failure(from_download(got.error()), phase);
                    installer = *got;
                }
                auto step = platform.admin_step(check.vmp_state, installer);
                if (!step) {
                    if (step.error().cause == AdminCause::prompt_closed)
                        return setup_failure(make_cause(CauseKind::prompt_closed), phase);
                    return setup_failure(make_cause(CauseKind::step_failed, step.error().detail), phase);
                }
                if (*step == kStepNeedsRestart) {
                    // Records the present boot, so a later run in the same boot ends at
                    // kPhaseRestart, and one after the restart goes on. If the write fails, the
                    // next run has no restart to wait for and chooses by the features alone.
                    state.restart_boot = boot;
                    state.phase = kPhaseRestart;
                    (void)write_setup_state(folder, state);
                    (void)platform.continue_after_restart(true);
                    return RestartNeeded{};
                }
                if (*step != kStepDone) {
                    SetupCause cause = make_cause(CauseKind::admin_exit_code);
                    cause.exit_code = static_cast<std::uint32_t>(*step);
                    return setup_failure(cause, phase);
                }
                break;
            }
            case kPhaseRestart: return RestartNeeded{};
            case kPhaseRootfs: {
                auto got = platform.fetch_rootfs(sink);
                if (!got) return setup_failure(from_download(got.error()), phase);
                archive = *got;
                break;
            }
            case kPhaseImport: {
                // A run that began with the enable phase comes through here even when the pack was
                // registered before it, and must not import a second time.
                if (platform.registered()) break;
                if (auto imported = platform.import(archive); !imported) {
                    // A registration left behind would make the next attempt skip the import at
                    // the test above and try to start an incomplete pack.
                    if (platform.registered()) platform.unregister();  // nothing half-installed stays
                    return setup_failure(make_cause(CauseKind::step_failed, imported.error()), phase);
                }
                break;
            }
            case kPhaseStart: {
                auto started = platform.start();
                if (!started) return setup_failure(make_cause(CauseKind::step_failed, started.error()), phase);
                server = std::move(*started);
                break;
            }
            // This is kPhaseLink, the one phase in the loop's range without a case of its own.
            default: {
                if (auto linked = platform.link(*server); !linked) {
                    server.reset();  // stops it
                    return setup_failure(make_cause(CauseKind::step_failed, linked.error()), phase);
                }
                break;
            }
        }
        // Reached only when the phase has finished. A failed write does not end the run, because a
        // start is chosen from the features and restart_boot, not from the saved phase.
        state.phase = phase;
        (void)write_setup_state(folder, state);
    }
    return std::move(*server);
}

SetupPlatform system_setup_platform(std::string folder, DownloadSettings settings, bool enable_fail) {
    SetupPlatform p;
    p.check_features = [] { return check_features(); };
    p.boot_time = [] {
        const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
        return boot_time_from(now, plat::milliseconds_since_boot());
    };
    p.check_space = [folder] {
        SpaceCheck space;
        space.drive = drive_label(folder);
        space.memory = plat::physical_memory();
        std::filesystem::path at = core::path_from_utf8(folder);
        std::error_code error;
        // The folder may not exist before the first set-up, and a missing path has no free space
        // to report, so this climbs to the nearest folder that exists. A root is its own parent,
        // hence the break.
        while (!at.empty() && !std::filesystem::exists(at, error)) {
            if (at == at.parent_path()) break;
            at = at.parent_path();
        }
        const auto info = std::filesystem::space(at, error);
        // `available` is what an ordinary process may use, which can be less than all that is
        // free. On an error `free` stays unset and the disk check is passed over.
        if (!error) space.free = info.available;
        return space;
    };
    p.download_installer = [folder, settings](const ProgressSink& sink) {
        return download_wsl_installer(folder, settings, curl_transfer(), sink);
    };
    p.admin_step = [enable_fail](std::uint8_t vmp, const std::optional<std::string>& installer) {
        return run_admin_step(plat::program_path(), vmp, installer, enable_fail, plat::run_elevated);
    };
    p.continue_after_restart = [](bool on) { return set_continue_after_restart(on); };
    p.fetch_rootfs = [folder, settings](const ProgressSink& sink) {
        return fetch_rootfs(folder, system_rootfs_sources(settings), sink);
    };
    p.registered = [] { return pack_is_registered(); };
    p.import = [folder](const std::string& archive) { return import_pack(run_wsl, folder, archive); };
    p.unregister = [] { unregister_pack(run_wsl); };
    p.start = [] { return start_pack_server(); };
    p.link = [](PackServer& server) { return check_pack_link(server); };
    return p;
}

SetupOutcome setup_pack(const SetupProgress& progress) {
    const std::string folder = pack_folder();
    // True only when the variable is exactly "1"; unset or any other value gives false.
    const bool enable_fail = plat::env("TESSALOO_PACK_TEST_ENABLE_FAIL") == std::optional<std::string>("1");
    return run_pack_setup(folder, system_setup_platform(folder, DownloadSettings{}, enable_fail), progress);
}

}  // namespace pack
