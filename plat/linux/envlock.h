#pragma once
// The process environment is one table that setenv may move while another
// thread walks it: every read and change of it in this folder takes this lock.

#include <mutex>

namespace plat {

std::mutex& environment_lock();

}  // namespace plat
