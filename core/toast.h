#pragma once
// A message a feature hands the App to show as a toast over the main window.

#include <cstdint>
#include <string>

namespace core {

enum class ToastLevel : std::uint8_t { Information = 1, Success = 2, Warning = 3, Error = 4 };

struct Toast {
    std::string title;
    std::string detail;
    ToastLevel level = ToastLevel::Information;
    friend bool operator==(const Toast&, const Toast&) = default;
};

}  // namespace core
