#pragma once
// What a local Postgres job's end tells the user.

#include <expected>
#include <optional>
#include <string>

#include "core/toast.h"

namespace pg {

// A job's error text when the user stopped it, exactly.
inline constexpr std::string_view cancelled_error = "Cancelled.";

// The install: the installed version, or the error.
core::Toast install_finished_toast(const std::expected<std::string, std::string>& outcome);
core::Toast data_copy_toast(const std::expected<void, std::string>& outcome);

}  // namespace pg
