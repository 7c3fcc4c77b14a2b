#pragma once
// The keeper: a process between this program and a program it starts (a
// pane's shell, a service's command), forked and never exec'd. It is a child
// subreaper, so every process the program starts stays in its tree, even one
// that starts a session of its own or is orphaned by a double fork. When the
// program ends, when the keeper is asked to end (a hangup or SIGTERM) or when
// this program dies (the keeper's parent-death signal, one of those two), it
// ends that whole tree and leaves with the program's exit status. Whatever
// way this program goes (a quit, a SIGTERM, a kill -9), nothing the keeper
// holds outlives it. It runs in a child of a threaded program without exec,
// so it only makes system calls: no allocation, no locks.
//
// Why a keeper per tree rather than this program as the subreaper: orphans
// would then become this program's children, for its own waits to reap
// among the processes it waits for by id, and a kill -9 of it would still
// leave them to init. The keeper outlives this program by the moment it
// needs to end its tree, and holds one tree only, so ending one pane or one
// service ends exactly what that one started.

#include <signal.h>
#include <sys/types.h>

namespace plat::keeper {

// In the keeper before it forks its program: blocks the signals the keeper
// waits for (SIGCHLD, SIGHUP, SIGTERM), filling `handled` with them, and
// ignores the terminal's signals and SIGPIPE.
void hold_signals(sigset_t& handled);

// In the program's fork before exec: the default mask and dispositions back.
void release_signals();

// Waits for `program` (a child of the keeper) to end or for the keeper to be
// asked to end, then sends every process below the keeper `ending_signal`,
// kills what is left after a short grace, and leaves with the program's exit
// status (128 + its signal), or 128 + `ending_signal` when it never ended.
[[noreturn]] void keep(pid_t program, const sigset_t& handled, int ending_signal);

}  // namespace plat::keeper
