#pragma once
// How a view raises another feature's request in that feature's own type:
// through a sink the App builds for the frame. The App keeps what the sinks
// were handed in the order they were handed it and applies it right after
// the views' own requests of the same frame.

#include <functional>

namespace views {

template <class Request>
using Raise = std::function<void(Request)>;

}  // namespace views
