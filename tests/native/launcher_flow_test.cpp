#include "launcher/launcher_flow.hpp"

#include <gtest/gtest.h>

#include "fake_platform.hpp"

namespace movra {
namespace {

using testing::FakePlatform;

// A server double that writes its calls into the platform's record, so that
// one list shows the whole order of events.
class RecordingServer : public AppServer {
public:
    RecordingServer(FakePlatform& platform, bool canListen) : platform_(platform), canListen_(canListen) {}
    bool listen() override {
        platform_.calls.push_back("listen");
        return canListen_;
    }
    void serveInBackground() override { platform_.calls.push_back("serve"); }
    void waitUntilIdle(std::chrono::milliseconds idle) override {
        platform_.calls.push_back("idle " + std::to_string(idle.count()));
    }
    void close() override { platform_.calls.push_back("close"); }

private:
    FakePlatform& platform_;
    bool canListen_;
};

// The calls other than environment reads, status tests and folder creation.
std::vector<std::string> flowOf(const FakePlatform& platform) {
    std::vector<std::string> flow;
    for (const std::string& call : platform.calls) {
        if (call.rfind("env", 0) && call.rfind("stat", 0) && call.rfind("mkdir", 0) && call.rfind("temp", 0)) {
            flow.push_back(call);
        }
    }
    return flow;
}

TEST(RunLauncher, FollowsTheEntrySteps) {
    const std::string edge = "C:\\Program Files\\Microsoft\\Edge\\Application\\msedge.exe";
    const std::string edgeStart =
        "start " + edge +
        " [--app=http://127.0.0.1:19744/] [--window-size=1280,800] [--window-position=80,40]"
        " [--user-data-dir=C:\\Local\\Vantrel\\ContractorManager\\BrowserProfile] [--no-first-run]"
        " [--disable-features=Translate]";
    const std::string handOff = "start rundll32 [url.dll,FileProtocolHandler] [http://127.0.0.1:19744/]";
    struct FlowCase {
        const char* name;
        bool canListen;
        bool browser;
        bool browserStarts;
        std::vector<std::string> flow;
    };
    const FlowCase cases[] = {
        {"first launcher lives as long as its browser", true, true, true,
         {"listen", "serve", "sleep 250", edgeStart, "wait 1", "close"}},
        {"browser that ends at once closes at once", true, true, false,
         {"listen", "serve", "sleep 250", edgeStart, "wait none", "close"}},
        {"second start opens a window and ends", false, true, true, {"listen", edgeStart}},
        {"second start without a browser hands off", false, false, true, {"listen", handOff}},
        {"no browser: keep serving until idle", true, false, true,
         {"listen", "serve", "sleep 250", handOff, "idle 3600000", "close"}},
    };
    for (const FlowCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakePlatform platform;
        platform.variables = {{"ProgramFiles", "C:\\Program Files"}, {"LOCALAPPDATA", "C:\\Local"}};
        if (c.browser) platform.existing.insert(edge);
        if (!c.browserStarts) platform.unstartable.insert(edge);
        RecordingServer server(platform, c.canListen);
        runLauncher(platform, server, HostKind::Windows);
        EXPECT_EQ(flowOf(platform), c.flow);
    }
}

}  // namespace
}  // namespace movra
