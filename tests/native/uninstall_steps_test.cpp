#include "installer/uninstall_steps.hpp"

#include <gtest/gtest.h>

#include "fake_platform.hpp"

namespace movra {
namespace {

using testing::FakePlatform;

const std::string kKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vantrel.ContractorManager";
const std::string kShortcut = "Movra Building Contractor Management.lnk";

// An installation as Setup leaves it for the user folder `user`, with the
// Launcher's browser profile and the documents folder beside it.
struct Installed {
    std::string user, folder, launcher, uninstaller, desktop, startMenu, profile, documents, temp;
};

Installed installedFor(const std::string& user) {
    Installed i;
    i.user = user;
    i.folder = user + "\\AppData\\Local\\Vantrel\\ContractorManager";
    i.launcher = i.folder + "\\MOVRA-CONTRACTOR-MANAGEMENT.exe";
    i.uninstaller = i.folder + "\\MOVRA-CONTRACTOR-MANAGEMENT-Uninstall.exe";
    i.desktop = user + "\\Desktop\\" + kShortcut;
    i.startMenu = user + "\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\" + kShortcut;
    i.profile = i.folder + "\\BrowserProfile";
    i.documents = user + "\\Documents\\Movra Contractor";
    i.temp = user + "\\AppData\\Local\\Temp";
    return i;
}

void setUp(FakePlatform& platform, const Installed& i) {
    platform.variables = {{"USERPROFILE", i.user}, {"APPDATA", i.user + "\\AppData\\Roaming"}};
    platform.temp = i.temp;
    platform.self = i.uninstaller;
    platform.existing = {i.folder,  i.launcher, i.uninstaller, i.desktop,  i.startMenu,
                         i.profile, i.profile + "\\Default", i.documents, i.documents + "\\Backups"};
    platform.registry[kKey] = {{"DisplayName", "Movra Building Contractor Management"}};
}

TEST(RunUninstaller, RemovesProgramShortcutsAndEntryThenHandsOffItsOwnFile) {
    const char* users[] = {"C:\\Users\\Rahim", "C:\\Users\\রহিম O'Brien",
                           "C:\\Users\\করিম \u2018O\u2019Brien\u201A\u201B \u201Cx\u201D"};
    for (const std::string user : users) {
        SCOPED_TRACE(user);
        FakePlatform platform;
        const Installed i = installedFor(user);
        setUp(platform, i);
        EXPECT_EQ(runUninstaller(platform, {}), kUninstalled);

        const std::string copy = i.temp + "\\movra-uninstall-4242.exe";
        const std::vector<std::string> expected = {
            "probe 19744",
            "remove " + i.launcher,
            "env USERPROFILE",
            "env APPDATA",
            "remove " + i.desktop,
            "remove " + i.startMenu,
            "reg delete " + kKey,
            "temp",
            "copy " + i.uninstaller + " -> " + copy,
            "start " + copy + " [/finish] [" + i.uninstaller + "] [4242]",
            "message",
        };
        EXPECT_EQ(platform.calls, expected);
        EXPECT_TRUE(platform.registry.empty());
        for (const std::string& kept : {i.uninstaller, i.profile, i.profile + "\\Default", i.documents}) {
            EXPECT_EQ(platform.existing.count(kept), 1u) << kept;
        }
        for (const std::string& gone : {i.launcher, i.desktop, i.startMenu}) {
            EXPECT_EQ(platform.existing.count(gone), 0u) << gone;
        }
        ASSERT_EQ(platform.messages.size(), 1u);
        EXPECT_EQ(platform.messages[0],
                  "Movra Building Contractor Management | Movra Building Contractor Management was removed.\n\n"
                  "Your business data stays on this computer: the app's browser profile and the Movra "
                  "Contractor folder in Documents were not touched.");
    }
}

TEST(RunUninstaller, StopsOrReportsWhatItCouldNotRemove) {
    const Installed i = installedFor("C:\\Users\\Rahim");
    const std::string copy = i.temp + "\\movra-uninstall-4242.exe";
    struct FlowCase {
        const char* name;
        std::vector<std::string> args;
        std::set<unsigned short> answering;
        std::set<std::string> unremovable;
        std::set<std::string> unwritable;
        std::set<std::string> unstartable;
        bool registryFails;
        int status;
        std::vector<std::string> removed;  // files and registry keys gone afterwards
        std::string message;               // a piece of the one message, or empty for none
    };
    const FlowCase cases[] = {
        {"application running: nothing removed", {}, {19744}, {}, {}, {}, false, kAppRunning, {},
         "is open. Close its window, then uninstall again. Nothing was removed."},
        {"application running, quiet: nothing removed, no message", {"/quiet"}, {19744}, {}, {}, {}, false,
         kAppRunning, {}, ""},
        {"Launcher in use: nothing else removed", {}, {}, {i.launcher}, {}, {}, false, kLeftSomething, {},
         "The program file " + i.launcher + " is in use."},
        {"quiet: everything removed, no message", {"/quiet"}, {}, {}, {}, {}, false, kUninstalled,
         {i.launcher, i.desktop, i.startMenu, kKey}, ""},
        {"quiet flag in capitals", {"/QUIET"}, {}, {}, {}, {}, false, kUninstalled,
         {i.launcher, i.desktop, i.startMenu, kKey}, ""},
        {"a shortcut stays: the rest goes, the message names it", {}, {}, {i.desktop}, {}, {}, false,
         kLeftSomething, {i.launcher, i.startMenu, kKey}, "could not be removed:\n" + i.desktop + "\n"},
        {"the entry stays: named in the message", {}, {}, {}, {}, {}, true, kLeftSomething,
         {i.launcher, i.desktop, i.startMenu}, "its entry in the list of installed apps"},
        {"no copy in the temporary folder: the uninstaller is named", {}, {}, {}, {copy}, {}, false,
         kLeftSomething, {i.launcher, i.desktop, i.startMenu, kKey}, "could not be removed:\n" + i.uninstaller},
        {"the copy cannot start: it is removed, the uninstaller named", {}, {}, {}, {}, {copy}, false,
         kLeftSomething, {i.launcher, i.desktop, i.startMenu, kKey, copy}, "could not be removed:\n" + i.uninstaller},
        {"unknown argument: nothing removed", {"/S"}, {}, {}, {}, {}, false, kBadArguments, {},
         "Unknown command line."},
        {"finish without its arguments: nothing removed", {"/finish"}, {}, {}, {}, {}, false, kBadArguments, {},
         "Unknown command line."},
    };
    for (const FlowCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakePlatform platform;
        setUp(platform, i);
        platform.answeringPorts = c.answering;
        platform.unremovable = c.unremovable;
        platform.unwritable = c.unwritable;
        platform.unstartable = c.unstartable;
        platform.registryFails = c.registryFails;
        EXPECT_EQ(runUninstaller(platform, c.args), c.status);

        const std::set<std::string> removed(c.removed.begin(), c.removed.end());
        for (const std::string& path : {i.launcher, i.desktop, i.startMenu, copy}) {
            const bool there = platform.existing.count(path) > 0;
            const bool expected = path == copy ? platform.written.count(copy) > 0 : !removed.count(path);
            EXPECT_EQ(there, expected) << path;
        }
        EXPECT_EQ(platform.registry.count(kKey), removed.count(kKey) ? 0u : 1u);
        for (const std::string& kept : {i.uninstaller, i.profile, i.documents}) {
            EXPECT_EQ(platform.existing.count(kept), 1u) << kept;
        }
        if (c.message.empty()) {
            EXPECT_TRUE(platform.messages.empty());
        } else {
            ASSERT_EQ(platform.messages.size(), 1u);
            EXPECT_NE(platform.messages[0].find(c.message), std::string::npos) << platform.messages[0];
        }
    }
}

// Without a user folder, no shortcut path is made up from the rest (it would
// name a file relative to the working folder).
TEST(RunUninstaller, LeavesShortcutsAloneWhenTheUserFoldersAreUnknown) {
    FakePlatform platform;
    const Installed i = installedFor("C:\\Users\\Rahim");
    setUp(platform, i);
    platform.variables.clear();
    EXPECT_EQ(runUninstaller(platform, {"/quiet"}), kUninstalled);
    EXPECT_EQ(platform.callsStarting("remove "), std::vector<std::string>{"remove " + i.launcher});
}

TEST(RunUninstaller, FinishRemovesTheUninstallerOnceItHasEnded) {
    const Installed i = installedFor("C:\\Users\\রহিম O'Brien");
    const std::string vantrel = i.user + "\\AppData\\Local\\Vantrel";
    const std::set<std::string> withProfile = {vantrel, i.folder, i.uninstaller, i.profile, i.documents};
    const std::set<std::string> bare = {vantrel, i.folder, i.uninstaller};
    struct FinishCase {
        const char* name;
        std::vector<std::string> args;
        std::set<std::string> machine;  // paths present
        std::set<long> running;
        std::set<std::string> unremovable;
        int status;
        std::set<std::string> left;         // paths present afterwards
        std::vector<std::string> flowStart;  // the first calls
        std::size_t removeAttempts;
    };
    const std::vector<std::string> kWaitThenRemove = {"open process 77", "wait 77", "remove " + i.uninstaller};
    const std::vector<std::string> finishArgs = {"/finish", i.uninstaller, "77"};
    const FinishCase cases[] = {
        {"profile kept: the install folder stays", finishArgs, withProfile, {77}, {}, kUninstalled,
         {vantrel, i.folder, i.profile, i.documents}, kWaitThenRemove, 1},
        {"nothing else there: install folder and maker's folder go", finishArgs, bare, {77}, {}, kUninstalled, {},
         kWaitThenRemove, 1},
        {"original already ended", finishArgs, bare, {}, {}, kUninstalled, {},
         {"open process 77", "wait none", "remove " + i.uninstaller}, 1},
        {"file held: tried for ten seconds, then given up", finishArgs, bare, {77}, {i.uninstaller}, kLeftSomething,
         {vantrel, i.folder, i.uninstaller}, kWaitThenRemove, 100},
        {"another file name: refused", {"/finish", i.launcher, "77"}, bare, {77}, {}, kBadArguments, bare, {}, 0},
        {"no folder: refused", {"/finish", "MOVRA-CONTRACTOR-MANAGEMENT-Uninstall.exe", "77"}, bare, {77}, {},
         kBadArguments, bare, {}, 0},
        {"process id not a number: refused", {"/finish", i.uninstaller, "77x"}, bare, {77}, {}, kBadArguments, bare,
         {}, 0},
        {"process id empty: refused", {"/finish", i.uninstaller, ""}, bare, {77}, {}, kBadArguments, bare, {}, 0},
    };
    for (const FinishCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakePlatform platform;
        platform.existing = c.machine;
        platform.runningProcesses = c.running;
        platform.unremovable = c.unremovable;
        EXPECT_EQ(runUninstaller(platform, c.args), c.status);

        ASSERT_GE(platform.calls.size(), c.flowStart.size());
        EXPECT_EQ(std::vector<std::string>(platform.calls.begin(), platform.calls.begin() + c.flowStart.size()),
                  c.flowStart);
        EXPECT_EQ(platform.callsStarting("remove ").size(), c.removeAttempts);
        EXPECT_EQ(platform.existing, c.left);
        EXPECT_TRUE(platform.messages.empty());
        if (c.status == kBadArguments) {
            EXPECT_TRUE(platform.calls.empty());
        }
    }
}

}  // namespace
}  // namespace movra
