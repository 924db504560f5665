// The program's entry among the current user's installed apps, which Setup
// writes and the uninstaller removes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/platform.hpp"

namespace movra {

inline constexpr const char* kUninstallKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vantrel.ContractorManager";
inline constexpr const char* kUninstallerFileName = "MOVRA-CONTRACTOR-MANAGEMENT-Uninstall.exe";
inline constexpr const char* kPublisher = "Vantrel";
// The version the build takes from the web tree's footer.
inline constexpr const char* kProductVersion = MOVRA_VERSION;
inline constexpr const char* kQuietFlag = "/quiet";

struct UninstallEntry {
    std::string installFolder;
    std::string launcher;
    std::string uninstaller;
    std::uint64_t installedBytes = 0;  // the Launcher and the uninstaller together
};

// Display name, icon, version, publisher, install folder, estimated size in
// KiB, no modify or repair, and the uninstall commands (the path in double
// quotes, which no Windows path holds, then "/quiet" for the quiet one).
std::vector<RegistryValue> uninstallEntryValues(const UninstallEntry& entry);

}  // namespace movra
