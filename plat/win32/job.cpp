/*
 * Terminates a job's processes and closes its handle; the cleared field makes repeated calls
 * harmless.
 */
#include "plat/job.h"

#include <windows.h>

namespace plat {

void JobGuard::end_job() {
    if (job_ == 0) return;
    HANDLE job = reinterpret_cast<HANDLE>(job_);
    job_ = 0;
    TerminateJobObject(job, 1);
    CloseHandle(job);
}

}  // namespace plat
