#include "plat/detached.h"

#include <windows.h>

#include <process.h>

#include <cerrno>
#include <memory>
#include <system_error>

namespace plat {

namespace {

unsigned __stdcall run_work(void* given) {
    const std::unique_ptr<std::move_only_function<void()>> work(static_cast<std::move_only_function<void()>*>(given));
    (*work)();
    return 0;
}

}  // namespace

void start_detached_work(std::move_only_function<void()> work) {
    auto held = std::make_unique<std::move_only_function<void()>>(std::move(work));
    // _beginthreadex, not CreateThread, so that the C runtime is set up for it.
    const std::uintptr_t thread = _beginthreadex(nullptr, 0, run_work, held.get(), 0, nullptr);
    if (thread == 0) throw std::system_error(errno, std::generic_category(), "starting a thread");
    held.release();  // the thread owns it now
    CloseHandle(reinterpret_cast<HANDLE>(thread));
}

}  // namespace plat
