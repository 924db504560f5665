#include "launcher/launcher_flow.hpp"

namespace movra {

void runLauncher(Platform& platform, AppServer& server, HostKind host,
                 std::chrono::milliseconds handOffIdleLimit) {
    if (!server.listen()) {
        openApp(platform, false, host);
        return;
    }
    server.serveInBackground();
    platform.sleepMs(kPauseBeforeWindowMs);
    const PreparedCommand shown = openApp(platform, true, host);
    if (!shown.isBrowser) server.waitUntilIdle(handOffIdleLimit);
    server.close();
}

}  // namespace movra
