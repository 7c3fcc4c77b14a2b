/*
 * Builds a host whose callbacks hold copies of the wake handle and never the App, so a worker that
 * outlasts the call keeps its way back.
 */
#include "app/hosts/linux.h"

#include <utility>

#include "app/app.h"
#include "app/events.h"

namespace app {

pack::PackHost pack_host(App& app) {
    pack::PackHost host;
    host.post_result = [wake = app.wake](pack::PackResult result) {
        (void)wake_app(wake, pack::PackJobDone{std::move(result)});
    };
    host.post_check = [wake = app.wake](pack::FeatureCheck check) { (void)wake_app(wake, pack::PackPoll{std::move(check)}); };
    host.start_job = [post = host.post_result](pack::PackJob job) { return pack::start_pack_job(post, std::move(job)); };
    return host;
}

}  // namespace app
