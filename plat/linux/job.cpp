#include "plat/job.h"

#include <signal.h>

namespace plat {

// A job here is a process group: ending it ends every process still in it.
void JobGuard::end_job() {
    if (job_ > 0) ::kill(-static_cast<pid_t>(job_), SIGKILL);
    job_ = 0;
}

}  // namespace plat
