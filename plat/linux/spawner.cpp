#include "plat/linux/spawner.h"

#include <pthread.h>
#include <signal.h>

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <new>
#include <thread>

#include "plat/threadname.h"

namespace plat::spawner {
namespace {

struct Spawner {
    std::mutex lock;
    std::condition_variable wake;
    std::deque<std::packaged_task<void()>> queue;
};

// Never destroyed: its thread waits on it until the program ends.
Spawner* g_spawner = nullptr;
std::mutex g_start_lock;

void serve(Spawner* spawner) {
    plat::name_this_thread("spawner");
    // Signals meant for the program go to its other threads.
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    for (;;) {
        std::packaged_task<void()> task;
        {
            std::unique_lock hold(spawner->lock);
            spawner->wake.wait(hold, [&] { return !spawner->queue.empty(); });
            task = std::move(spawner->queue.front());
            spawner->queue.pop_front();
        }
        task();  // with no lock held, so that the forked child finds none taken
    }
}

// A forked copy of the program has no spawner thread: it starts one of its
// own when it needs one. Only plain stores here, as a forked child of a
// threaded program may make no other calls before exec.
void forget_after_fork() {
    g_spawner = nullptr;
    new (&g_start_lock) std::mutex;
}

Spawner& the_spawner() {
    std::lock_guard hold(g_start_lock);
    if (!g_spawner) {
        static const int registered = ::pthread_atfork(nullptr, nullptr, forget_after_fork);
        (void)registered;
        g_spawner = new Spawner;
        std::thread(serve, g_spawner).detach();
    }
    return *g_spawner;
}

}  // namespace

void run(const std::function<void()>& fork_child) {
    Spawner& spawner = the_spawner();
    std::packaged_task<void()> task(fork_child);
    std::future<void> done = task.get_future();
    {
        std::lock_guard hold(spawner.lock);
        spawner.queue.push_back(std::move(task));
    }
    spawner.wake.notify_one();
    done.get();
}

}  // namespace plat::spawner
