// The Launcher: serves the carried web tree on 127.0.0.1:19744 and shows it in an app window.
#include <chrono>

#include "common/carried_tree.hpp"
#include "common/platform.hpp"
#include "launcher/asset_server.hpp"
#include "launcher/launcher_flow.hpp"
#include "launcher/local_store.hpp"

#ifdef _WIN32
#include <windows.h>
#endif

namespace movra {

const CarriedTree& carriedWebTree();

namespace {

constexpr unsigned short kPort = 19744;
constexpr std::chrono::seconds kHeadDeadline{5};

// The asset server over the carried web tree, with the local store, as the entry sees it.
class CarriedSiteServer final : public AppServer {
public:
    CarriedSiteServer() : store_(systemPlatform()), server_(carriedWebTree(), kHeadDeadline, &store_) {}
    bool listen() override { return server_.listen("127.0.0.1", kPort); }
    void serveInBackground() override { server_.serveInBackground(); }
    void waitUntilIdle(std::chrono::milliseconds idle) override { server_.waitUntilIdle(idle); }
    void close() override { server_.close(); }

private:
    LocalStore store_;  // finds its data folder on first use
    AssetServer server_;
};

int launch() {
    CarriedSiteServer server;
    runLauncher(systemPlatform(), server);
    return 0;
}

}  // namespace
}  // namespace movra

#ifdef _WIN32
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // The serving thread may still run: end the process without unwinding it.
    ExitProcess(static_cast<UINT>(movra::launch()));
}
#else
#include <cstdlib>
int main() { std::_Exit(movra::launch()); }
#endif
