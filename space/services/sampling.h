#pragma once
// The resources card's samples as the window takes them: a sample reads
// every process of the machine, which takes longer than a frame, so it is
// read on a job thread and taken in when it comes back; the card shows what
// it knew meanwhile.

#include <functional>

#include "space/services/events.h"
#include "space/services/monitor.h"

namespace services {

struct SampleHost {
    // False when no one takes a sample back (a test's window): it is then
    // read at once, on the calling thread.
    bool can_report = false;
    // Runs the read off the UI thread; false when no thread could be started.
    std::function<bool(std::function<void()>)> try_start_thread;
    std::function<void(ResourcesSampled)> send;  // from the read's thread
};

// Asks for a sample when one is due; returns the seconds until the frame
// should be drawn again for it, or a negative number while a sample is
// being read (its arrival draws).
float sample_resources_later(ResourceMonitor& monitor, MonitorClock::time_point now, const SampleHost& host);
// A sample came back: the card's numbers are its.
void apply_resources_sampled(ResourceMonitor& monitor, ResourcesSampled& sampled);

}  // namespace services
