#pragma once
// What the end of a project service's run tells the user.

#include <cstdint>
#include <optional>
#include <string>

#include "core/toast.h"

namespace services {

// "{name} stopped" for a non-zero exit; `explanation` is the service
// kind's own words for it when it has some.
std::optional<core::Toast> service_stopped_toast(const std::string& name, std::int32_t exit_code,
                                                 const std::optional<std::string>& explanation);

// What was waiting for the service to answer when it ended.
enum class BenchWait : std::uint8_t { Request, ChecksRun };
core::Toast bench_wait_failed_toast(BenchWait wait);

}  // namespace services
