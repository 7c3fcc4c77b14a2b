#pragma once
// What Eco Mode's background work reports to the UI thread.

#include "space/eco/state.h"

namespace eco {

using Event = EcoUpdate;

}  // namespace eco
