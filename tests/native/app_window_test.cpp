#include "launcher/app_window.hpp"

#include <gtest/gtest.h>

#include "fake_platform.hpp"

namespace movra {
namespace {

using testing::FakePlatform;

const std::string kEdge86 = "C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe";
const std::string kEdge64 = "C:\\Program Files\\Microsoft\\Edge\\Application\\msedge.exe";
const std::string kEdgeUser = "C:\\Users\\Rahim\\AppData\\Local\\Microsoft\\Edge\\Application\\msedge.exe";
const std::string kChrome64 = "C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe";
const std::string kChromeUser = "C:\\Users\\Rahim\\AppData\\Local\\Google\\Chrome\\Application\\chrome.exe";
const std::string kChrome86 = "C:\\Program Files (x86)\\Google\\Chrome\\Application\\chrome.exe";
const std::string kProfile = "C:\\Users\\Rahim\\AppData\\Local\\Vantrel\\ContractorManager\\BrowserProfile";

std::map<std::string, std::string> windowsVariables() {
    return {{"ProgramFiles(x86)", "C:\\Program Files (x86)"},
            {"ProgramFiles", "C:\\Program Files"},
            {"LOCALAPPDATA", "C:\\Users\\Rahim\\AppData\\Local"}};
}

struct ChoiceCase {
    const char* name;
    std::map<std::string, std::string> variables;
    std::set<std::string> existing;
    std::string program;  // expected program
    bool isBrowser;
    std::string profile;  // expected profile folder
};

TEST(BrowserCmd, ChoosesTheFirstCandidateThatExists) {
    auto without = [](std::string name) {
        auto vars = windowsVariables();
        vars.erase(name);
        return vars;
    };
    const ChoiceCase cases[] = {
        {"edge x86 first", windowsVariables(), {kEdge86, kEdge64, kEdgeUser, kChrome64}, kEdge86, true, kProfile},
        {"edge 64 before per-user edge", windowsVariables(), {kEdge64, kEdgeUser, kChrome64}, kEdge64, true,
         kProfile},
        {"per-user edge before any chrome", windowsVariables(), {kEdgeUser, kChrome64, kChromeUser}, kEdgeUser,
         true, kProfile},
        {"chrome 64", windowsVariables(), {kChrome64, kChromeUser}, kChrome64, true, kProfile},
        {"per-user chrome", windowsVariables(), {kChromeUser}, kChromeUser, true, kProfile},
        {"chrome under x86 is not a candidate", windowsVariables(), {kChrome86}, "rundll32", false, kProfile},
        {"no candidate: url handler", windowsVariables(), {}, "rundll32", false, kProfile},
        {"x86 empty falls back to ProgramFiles", without("ProgramFiles(x86)"), {kEdge64}, kEdge64, true,
         kProfile},
        {"both program folders unset: skipped, not relative", without("ProgramFiles"),
         {"Microsoft\\Edge\\Application\\msedge.exe"}, "rundll32", false, kProfile},
        {"LOCALAPPDATA empty: profile under temp, per-user skipped",
         without("LOCALAPPDATA"),
         {"Microsoft\\Edge\\Application\\msedge.exe", "Google\\Chrome\\Application\\chrome.exe"},
         "rundll32",
         false,
         "C:\\Users\\Rahim\\AppData\\Local\\Temp\\Vantrel\\ContractorManager\\BrowserProfile"},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakePlatform platform;
        platform.variables = c.variables;
        platform.existing = c.existing;
        const PreparedCommand command = browserCmd(platform, HostKind::Windows);
        EXPECT_EQ(command.program, c.program);
        EXPECT_EQ(command.isBrowser, c.isBrowser);
        if (c.isBrowser) {
            EXPECT_EQ(command.args, appWindowArgs(c.profile));
        } else {
            EXPECT_EQ(command.args, (std::vector<std::string>{"url.dll,FileProtocolHandler",
                                                              "http://127.0.0.1:19744/"}));
        }
        // The profile folder is made on every call, before any candidate is examined.
        const auto mkdirs = platform.callsStarting("mkdir");
        ASSERT_EQ(mkdirs, std::vector<std::string>{"mkdir " + c.profile});
        const auto firstStat = std::find_if(platform.calls.begin(), platform.calls.end(),
                                            [](const std::string& s) { return s.rfind("stat", 0) == 0; });
        const auto made = std::find(platform.calls.begin(), platform.calls.end(), mkdirs[0]);
        EXPECT_LT(made, firstStat);
    }
}

TEST(BrowserCmd, ExaminesCandidatesInOrderAndAFolderCounts) {
    FakePlatform platform;
    platform.variables = windowsVariables();
    browserCmd(platform, HostKind::Windows);
    EXPECT_EQ(platform.callsStarting("stat"),
              (std::vector<std::string>{"stat " + kEdge86, "stat " + kEdge64, "stat " + kEdgeUser,
                                        "stat " + kChrome64, "stat " + kChromeUser}));

    FakePlatform withX86Empty;
    withX86Empty.variables = windowsVariables();
    withX86Empty.variables["ProgramFiles(x86)"] = "";
    withX86Empty.existing = {kChromeUser};
    browserCmd(withX86Empty, HostKind::Windows);
    const auto stats = withX86Empty.callsStarting("stat");
    ASSERT_GE(stats.size(), 2u);
    EXPECT_EQ(stats[0], stats[1]);  // candidates 1 and 2 are the same path

    // The status test only asks whether something exists: a folder counts.
    FakePlatform folderOnly;
    folderOnly.variables = windowsVariables();
    folderOnly.makeFolders(kEdge64);
    EXPECT_EQ(browserCmd(folderOnly, HostKind::Windows).program, kEdge64);
}

TEST(AppWindowArgs, AreTheSixInOrder) {
    EXPECT_EQ(appWindowArgs("C:\\P Q\\BrowserProfile"),
              (std::vector<std::string>{"--app=http://127.0.0.1:19744/", "--window-size=1280,800",
                                        "--window-position=80,40", "--user-data-dir=C:\\P Q\\BrowserProfile",
                                        "--no-first-run", "--disable-features=Translate"}));
}

TEST(BrowserCmd, LinuxLooksOnTheSearchPathAndUsesXdgOpen) {
    struct LinuxCase {
        const char* name;
        std::map<std::string, std::string> variables;
        std::set<std::string> existing;
        std::string program;
        std::string profile;
    };
    const std::map<std::string, std::string> base = {
        {"PATH", "/usr/local/bin:relative/bin::/usr/bin"}, {"HOME", "/home/rahim"}};
    auto with = [&](std::string name, std::string value) {
        auto vars = base;
        vars[name] = value;
        return vars;
    };
    const LinuxCase cases[] = {
        {"edge before chrome wherever they are", base, {"/usr/bin/microsoft-edge", "/usr/local/bin/google-chrome"},
         "/usr/bin/microsoft-edge", "/home/rahim/.local/share/Vantrel/ContractorManager/BrowserProfile"},
        {"earlier folder wins for one name", base, {"/usr/bin/chromium", "/usr/local/bin/chromium"},
         "/usr/local/bin/chromium", "/home/rahim/.local/share/Vantrel/ContractorManager/BrowserProfile"},
        {"relative search folders are skipped", base, {"relative/bin/chromium"}, "xdg-open",
         "/home/rahim/.local/share/Vantrel/ContractorManager/BrowserProfile"},
        {"XDG data folder", with("XDG_DATA_HOME", "/data"), {"/usr/bin/chromium-browser"},
         "/usr/bin/chromium-browser", "/data/Vantrel/ContractorManager/BrowserProfile"},
        {"no home: temp folder", with("HOME", ""), {}, "xdg-open",
         "/tmp/Vantrel/ContractorManager/BrowserProfile"},
    };
    for (const LinuxCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakePlatform platform('/');
        platform.temp = "/tmp";
        platform.variables = c.variables;
        platform.existing = c.existing;
        const PreparedCommand command = browserCmd(platform, HostKind::Linux);
        EXPECT_EQ(command.program, c.program);
        EXPECT_EQ(platform.callsStarting("mkdir"), std::vector<std::string>{"mkdir " + c.profile});
        if (command.isBrowser) {
            EXPECT_EQ(command.args, appWindowArgs(c.profile));
        } else {
            EXPECT_EQ(command.args, std::vector<std::string>{"http://127.0.0.1:19744/"});
        }
    }
}

TEST(OpenApp, WaitsOnlyForABrowserWhenAsked) {
    struct WaitCase {
        const char* name;
        bool wait;
        std::set<std::string> existing;
        std::set<std::string> unstartable;
        std::vector<std::string> waits;
    };
    const WaitCase cases[] = {
        {"first launcher waits for its browser", true, {kEdge64}, {}, {"wait 1"}},
        {"second start never waits", false, {kEdge64}, {}, {}},
        {"url handler is never waited for", true, {}, {}, {}},
        {"a browser that cannot start ends the wait at once", true, {kEdge64}, {kEdge64}, {"wait none"}},
    };
    for (const WaitCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakePlatform platform;
        platform.variables = windowsVariables();
        platform.existing = c.existing;
        platform.unstartable = c.unstartable;
        openApp(platform, c.wait, HostKind::Windows);
        EXPECT_EQ(platform.callsStarting("start").size(), 1u);
        EXPECT_EQ(platform.callsStarting("wait"), c.waits);
    }
}

}  // namespace
}  // namespace movra
