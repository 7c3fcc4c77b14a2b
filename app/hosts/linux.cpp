#include "app/hosts/linux.h"

#include <utility>

#include "app/app.h"
#include "app/wake.h"

namespace app {

pack::PackHost pack_host(App& app) {
    pack::PackHost host;
    host.post_result = [wake = app.wake](pack::PackResult result) {
        (void)wake_app(wake, PackJobDone{std::move(result)});
    };
    host.post_check = [wake = app.wake](pack::FeatureCheck check) { (void)wake_app(wake, PackPoll{std::move(check)}); };
    return host;
}

}  // namespace app
