#pragma once
// The resources card's host: the sample's job thread and its way back
// through the wake queue.

#include "space/services/sampling.h"

namespace app {

struct App;

services::SampleHost sample_host(App& app);

}  // namespace app
