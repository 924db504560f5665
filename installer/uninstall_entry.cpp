#include "installer/uninstall_entry.hpp"

#include "installer/shortcut_command.hpp"

namespace movra {
namespace {

RegistryValue text(const char* name, const std::string& value) { return {name, value, 0, false}; }
RegistryValue number(const char* name, std::uint32_t value) { return {name, "", value, true}; }

}  // namespace

std::vector<RegistryValue> uninstallEntryValues(const UninstallEntry& entry) {
    const std::string command = "\"" + entry.uninstaller + "\"";
    const std::uint64_t kibibytes = (entry.installedBytes + 1023) / 1024;
    return {
        text("DisplayName", kShortcutDescription),
        // The trailing index keeps a path with a comma in it whole.
        text("DisplayIcon", entry.launcher + ",0"),
        text("DisplayVersion", kProductVersion),
        text("Publisher", kPublisher),
        text("InstallLocation", entry.installFolder),
        number("EstimatedSize", static_cast<std::uint32_t>(kibibytes)),
        number("NoModify", 1),
        number("NoRepair", 1),
        text("UninstallString", command),
        text("QuietUninstallString", command + " " + kQuietFlag),
    };
}

}  // namespace movra
