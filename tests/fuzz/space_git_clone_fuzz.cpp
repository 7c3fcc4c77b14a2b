// Random text as what the clone form and git's clone bring: the first byte
// picks an address typed or pasted into the form, a line git prints while
// it clones, or git's last lines when a clone failed. Whatever comes, an
// address that passes names a checked host and a folder name that is one
// plain name, a progress report is a phase and a percentage, and a failure
// always has words to show.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "core/text.h"
#include "space/git/clone.h"

namespace {

void check_address(std::string_view address) {
    auto checked = git::check_clone_address(address);
    if (!checked) {
        if (checked.error().empty()) std::abort();
        return;
    }
    if (checked->local) {
        // A repository on this machine: no host, no sign-in.
        if (!checked->host.empty() || checked->https) std::abort();
    } else if (!git::check_clone_host(checked->host) || core::ascii_lower(checked->host) != checked->host) {
        std::abort();
    }
    const std::string& name = checked->folder_name;
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\\"<>:|?*") != std::string::npos)
        std::abort();
    const std::string start = core::ascii_lower(core::trim(address).substr(0, 8));
    if (checked->https != start.starts_with("https://")) std::abort();
    if (git::check_clone_address(core::trim(address)) != checked) std::abort();
}

void check_progress(std::string_view line) {
    auto progress = git::parse_clone_progress(line);
    if (!progress) return;
    if (progress->percent > 100 || progress->phase.find(':') != std::string::npos ||
        core::trim(progress->phase) != progress->phase)
        std::abort();
}

void check_failure(std::string_view lines) {
    for (bool https : {false, true}) {
        const git::CloneResult result = git::clone_failure(lines, https);
        if (const auto* failed = std::get_if<git::CloneFailed>(&result)) {
            if (core::trim(failed->message).empty()) std::abort();
        } else if (const auto* sign_in = std::get_if<git::SignInNeeded>(&result)) {
            if (sign_in->https != https) std::abort();
        } else {
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 3) {
        case 0: check_address(text); break;
        case 1: check_progress(text); break;
        default: check_failure(text); break;
    }
    return 0;
}
