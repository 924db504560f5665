#include "installer/install_steps.hpp"

#include "common/file_tree.hpp"
#include "installer/shortcut_command.hpp"

namespace movra {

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

    paths.desktopShortcut = platform.joinPath({platform.env("USERPROFILE"), "Desktop", kShortcutFileName});
    paths.startMenuShortcut = platform.joinPath(
        {platform.env("APPDATA"), "Microsoft", "Windows", "Start Menu", "Programs", kShortcutFileName});

    Process powerShell = platform.start("powershell", powerShellArgs(shortcutCommand(paths)));
    platform.wait(powerShell);

    platform.start(paths.launcher, {});
}

}  // namespace movra
