#include "plat/job.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(JobGuard, DroppingItEndsEveryProcessOfTheGroup) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t leader = ::fork();
    ASSERT_GE(leader, 0);
    if (leader == 0) {
        ::setpgid(0, 0);
        if (::fork() == 0) {
            // The grandchild holds the pipe open too until it dies.
            for (;;) ::pause();
        }
        char ready = 'r';
        if (::write(fds[1], &ready, 1) != 1) ::_exit(1);
        for (;;) ::pause();
    }
    ::setpgid(leader, leader);
    ::close(fds[1]);
    char ready = 0;
    ASSERT_EQ(::read(fds[0], &ready, 1), 1);
    {
        plat::JobGuard job(leader);
    }
    // Every writer gone gives end-of-file: both processes have ended.
    pollfd p{fds[0], POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 5000), 1);
    char rest = 0;
    EXPECT_EQ(::read(fds[0], &rest, 1), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(leader, &status, 0), leader);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ::close(fds[0]);
}

}  // namespace
