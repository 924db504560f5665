#include "installer/install_steps.hpp"

#include "common/file_tree.hpp"
#include "installer/shortcut_command.hpp"
#include "installer/uninstall_entry.hpp"

namespace movra {

std::string desktopShortcutPath(Platform& platform, const std::string& userFolder) {
    return platform.joinPath({userFolder, "Desktop", kShortcutFileName});
}

std::string startMenuShortcutPath(Platform& platform, const std::string& roamingFolder) {
    return platform.joinPath({roamingFolder, "Microsoft", "Windows", "Start Menu", "Programs", kShortcutFileName});
}

namespace {

// Writes the carried uninstaller beside the placed Launcher and, when that
// succeeds, the program's uninstall entry.
void registerUninstaller(Platform& platform, const CarriedFile* uninstaller, const ShortcutPaths& paths,
                         std::size_t launcherSize) {
    if (uninstaller == nullptr || uninstaller->size == 0) return;
    UninstallEntry entry{paths.installFolder, paths.launcher,
                         platform.joinPath({paths.installFolder, kUninstallerFileName}),
                         launcherSize + uninstaller->size};
    if (!platform.writeFile(entry.uninstaller, uninstaller->content())) return;
    platform.setUserRegistryValues(kUninstallKey, uninstallEntryValues(entry));
}

}  // namespace

void runInstaller(Platform& platform, const CarriedTree& carried) {
    // An empty payload is no Launcher: writing it would only break an installation.
    const CarriedFile* payload = FileTree(carried).findFile(kCarriedLauncher);
    if (payload == nullptr || payload->size == 0) return;

    std::string base = platform.env("LOCALAPPDATA");
    if (base.empty()) base = platform.tempFolder();
    ShortcutPaths paths;
    paths.installFolder = platform.joinPath({base, "Vantrel", "ContractorManager"});
    platform.makeFolders(paths.installFolder);

    paths.launcher = platform.joinPath({paths.installFolder, kLauncherFileName});
    if (!platform.writeFile(paths.launcher, payload->content())) return;

    paths.desktopShortcut = desktopShortcutPath(platform, platform.env("USERPROFILE"));
    paths.startMenuShortcut = startMenuShortcutPath(platform, platform.env("APPDATA"));

    Process powerShell = platform.start("powershell", powerShellArgs(shortcutCommand(paths)));
    platform.wait(powerShell);

    platform.start(paths.launcher, {});

    registerUninstaller(platform, FileTree(carried).findFile(kCarriedUninstaller), paths, payload->size);
}

}  // namespace movra
