// The Installer's steps: place the Launcher, make its two shortcuts, start it.
#pragma once

#include "common/carried_tree.hpp"
#include "common/platform.hpp"

namespace movra {

inline constexpr const char* kCarriedLauncher = "payload/app.exe";
inline constexpr const char* kCarriedUninstaller = "payload/uninstall.exe";
inline constexpr const char* kLauncherFileName = "MOVRA-CONTRACTOR-MANAGEMENT.exe";
inline constexpr const char* kShortcutFileName = "Movra Building Contractor Management.lnk";

// Writes the carried Launcher into the install folder, runs PowerShell once to
// make the desktop and Start-menu shortcuts, then starts the Launcher without
// waiting. Ends early, writing nothing, when the carried Launcher is missing or
// empty, and starts nothing when the Launcher cannot be written. Once the
// Launcher is placed, writes the carried uninstaller beside it and, when that
// succeeds, the program's uninstall entry for the current user.
void runInstaller(Platform& platform, const CarriedTree& carried);

// The desktop shortcut below the user's folder (USERPROFILE) and the Start-menu
// shortcut below the roaming application-data folder (APPDATA).
std::string desktopShortcutPath(Platform& platform, const std::string& userFolder);
std::string startMenuShortcutPath(Platform& platform, const std::string& roamingFolder);

}  // namespace movra
