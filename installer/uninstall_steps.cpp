#include "installer/uninstall_steps.hpp"

#include <algorithm>
#include <cctype>

#include "installer/install_steps.hpp"
#include "installer/shortcut_command.hpp"
#include "installer/uninstall_entry.hpp"

namespace movra {
namespace {

constexpr int kRemoveAttempts = 100;  // the finisher's tries at the uninstaller's file, 100 ms apart
constexpr const char* kDataKept =
    "Your business data stays on this computer: the app's browser profile and the Movra Contractor "
    "folder in Documents were not touched.";

// The folder part of a path (either separator), or empty when there is none.
std::string parentFolder(const std::string& path) {
    const std::size_t at = path.find_last_of("\\/");
    return at == std::string::npos || at == 0 ? std::string() : path.substr(0, at);
}

std::string fileName(const std::string& path) {
    const std::size_t at = path.find_last_of("\\/");
    return at == std::string::npos ? path : path.substr(at + 1);
}

bool sameFlag(const std::string& arg, const char* flag) {
    const std::string expected = flag;
    return arg.size() == expected.size() &&
           std::equal(arg.begin(), arg.end(), expected.begin(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

// The shortcuts Setup makes, for the user folders that are known.
std::vector<std::string> shortcutPaths(Platform& platform) {
    std::vector<std::string> paths;
    const std::string profile = platform.env("USERPROFILE");
    if (!profile.empty()) paths.push_back(desktopShortcutPath(platform, profile));
    const std::string roaming = platform.env("APPDATA");
    if (!roaming.empty()) paths.push_back(startMenuShortcutPath(platform, roaming));
    return paths;
}

// Starts a copy of this program from the temporary folder to remove this
// program's file once this process has ended. False when the copy cannot be made or started.
bool handOffOwnRemoval(Platform& platform, const std::string& self) {
    const std::string id = std::to_string(platform.ownProcessId());
    const std::string copy = platform.joinPath({platform.tempFolder(), "movra-uninstall-" + id + ".exe"});
    if (!platform.copyFile(self, copy)) return false;
    if (platform.start(copy, {kFinishFlag, self, id}).started) return true;
    platform.removeFile(copy);
    return false;
}

std::string removedMessage(const std::vector<std::string>& left) {
    if (left.empty()) return std::string(kShortcutDescription) + " was removed.\n\n" + kDataKept;
    std::string text = std::string(kShortcutDescription) + " was removed, except for what could not be removed:\n";
    for (const std::string& item : left) text += item + "\n";
    return text + "\n" + kDataKept;
}

int uninstall(Platform& platform, bool quiet) {
    auto tell = [&](const std::string& text) {
        if (!quiet) platform.showMessage(kShortcutDescription, text);
    };
    if (platform.loopbackPortAnswers(kAppPort)) {
        tell(std::string(kShortcutDescription) + " is open. Close its window, then uninstall again. Nothing was removed.");
        return kAppRunning;
    }
    const std::string self = platform.ownExecutable();
    const std::string folder = parentFolder(self);
    if (folder.empty()) {
        tell("The uninstaller could not find its own folder. Nothing was removed.");
        return kLeftSomething;
    }
    const std::string launcher = platform.joinPath({folder, kLauncherFileName});
    if (!platform.removeFile(launcher)) {
        tell("The program file " + launcher + " is in use. Close " + kShortcutDescription +
             ", then uninstall again. Nothing was removed.");
        return kLeftSomething;
    }

    std::vector<std::string> left;
    for (const std::string& shortcut : shortcutPaths(platform)) {
        if (!platform.removeFile(shortcut)) left.push_back(shortcut);
    }
    if (!platform.removeUserRegistryKey(kUninstallKey)) left.push_back("its entry in the list of installed apps");
    if (!handOffOwnRemoval(platform, self)) left.push_back(self);
    tell(removedMessage(left));
    return left.empty() ? kUninstalled : kLeftSomething;
}

// Run from the temporary folder: waits for the uninstaller to end, then
// removes its file and the install folder (and the maker's folder above it)
// when they are empty. Only a file with the uninstaller's name is removed.
int finish(Platform& platform, const std::string& uninstaller, const std::string& idText) {
    const bool isNumber = !idText.empty() && idText.size() <= 10 &&
                          std::all_of(idText.begin(), idText.end(), [](unsigned char c) { return std::isdigit(c); });
    if (fileName(uninstaller) != kUninstallerFileName || parentFolder(uninstaller).empty() || !isNumber) {
        return kBadArguments;
    }
    Process original = platform.processById(std::stol(idText));
    platform.wait(original);
    bool removed = platform.removeFile(uninstaller);
    // The system may hold the file a moment after its process has ended.
    for (int attempt = 1; !removed && attempt < kRemoveAttempts; ++attempt) {
        platform.sleepMs(100);
        removed = platform.removeFile(uninstaller);
    }
    const std::string folder = parentFolder(uninstaller);
    if (platform.removeEmptyFolder(folder) && fileName(parentFolder(folder)) == "Vantrel") {
        platform.removeEmptyFolder(parentFolder(folder));
    }
    return removed ? kUninstalled : kLeftSomething;
}

}  // namespace

int runUninstaller(Platform& platform, const std::vector<std::string>& args) {
    if (args.empty()) return uninstall(platform, false);
    if (args.size() == 1 && sameFlag(args[0], kQuietFlag)) return uninstall(platform, true);
    if (args.size() == 3 && args[0] == kFinishFlag) return finish(platform, args[1], args[2]);
    platform.showMessage(kShortcutDescription, "Unknown command line. Run the uninstaller with no arguments, or with " +
                                                   std::string(kQuietFlag) + " to show no message. Nothing was removed.");
    return kBadArguments;
}

}  // namespace movra
