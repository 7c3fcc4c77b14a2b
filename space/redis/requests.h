#pragma once
// What the views ask of the key store browser, as app::Action carries it:
// open it on the project's server, or close it (its worker stops).

#include <variant>

namespace redis {

struct OpenBrowser {};
struct CloseBrowser {};
using BrowserRequest = std::variant<OpenBrowser, CloseBrowser>;

}  // namespace redis
