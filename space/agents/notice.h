#pragma once
// A message for the user that a project job hands to the views, which show
// it as the window's notice of that kind.

#include <cstdint>
#include <string>

namespace agents {

enum class NoticeKind : std::uint8_t { Information = 1, Finished = 2, Warning = 3, Error = 4 };

struct JobNotice {
    NoticeKind kind = NoticeKind::Information;
    std::string title;
    std::string text;
};

}  // namespace agents
