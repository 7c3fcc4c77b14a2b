#pragma once
// The resources card's samples as the window takes them: a sample reads
// the program's processes, which may take longer than a frame, so it is read
// off the UI thread once it falls due and taken in when it comes back; the
// card shows what it knew meanwhile.

#include <functional>

#include "space/services/events.h"
#include "space/services/monitor.h"

namespace services {

struct SampleHost {
    // False when no one takes a sample back (a test's window): it is then
    // read at once, on the calling thread.
    bool can_report = false;
    // Runs the read off the UI thread once the given time has come; false
    // when no thread could be started.
    std::function<bool(MonitorClock::time_point, std::function<void()>)> try_run_at;
    std::function<void(ResourcesSampled)> send;  // from the read's thread
};

// Asks for the next sample, to be read when it falls due; returns a
// negative number while one is asked for (its arrival wakes the window),
// else the seconds until the window should ask again.
float sample_resources_later(ResourceMonitor& monitor, MonitorClock::time_point now, const SampleHost& host);
// A sample came back: the card's numbers are its.
void apply_resources_sampled(ResourceMonitor& monitor, ResourcesSampled& sampled);

}  // namespace services
