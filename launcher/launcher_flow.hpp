// The Launcher's entry: the single-instance guard, serving, and the app window's lifetime.
#pragma once

#include <chrono>

#include "common/platform.hpp"
#include "launcher/app_window.hpp"

namespace movra {

// What the entry needs of the asset server.
class AppServer {
public:
    virtual ~AppServer() = default;
    // Listens on 127.0.0.1:19744; false when another socket holds it.
    virtual bool listen() = 0;
    virtual void serveInBackground() = 0;
    // Returns once no request has arrived and no connection has been open for `idle`.
    virtual void waitUntilIdle(std::chrono::milliseconds idle) = 0;
    // Closes the listener and every open connection at once.
    virtual void close() = 0;
};

// When no browser is found the page goes to the default browser, which needs the
// server for as long as it is in use: serving goes on until an hour without use.
inline constexpr std::chrono::milliseconds kHandOffIdleLimit = std::chrono::hours(1);
inline constexpr int kPauseBeforeWindowMs = 250;

void runLauncher(Platform& platform, AppServer& server, HostKind host = kNativeHost,
                 std::chrono::milliseconds handOffIdleLimit = kHandOffIdleLimit);

}  // namespace movra
