#pragma once
// The key store browser's host: the open project, and workers whose
// reports come back through the wake queue.

#include "space/redis/redisstate.h"

namespace app {

struct App;

redis::RedisHost redis_host(App& app);

}  // namespace app
