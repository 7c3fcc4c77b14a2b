#include "space/services/results.h"

namespace services {

std::optional<core::Toast> service_stopped_toast(const std::string& name, std::int32_t exit_code,
                                                 const std::optional<std::string>& explanation) {
    if (exit_code == 0) return std::nullopt;
    return core::Toast{name + " stopped",
                       explanation ? *explanation : name + " exited with an error: its output says why.",
                       core::ToastLevel::Error};
}

core::Toast bench_wait_failed_toast(BenchWait wait) {
    return {wait == BenchWait::Request ? "The request was not sent" : "The checks did not run",
            "The API stopped before it answered: its log says why.", core::ToastLevel::Error};
}

}  // namespace services
