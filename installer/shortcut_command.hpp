// The PowerShell command that makes the two shortcuts, and PowerShell's command line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace movra {

inline constexpr const char* kShortcutDescription = "Movra Building Contractor Management";

// The path as a PowerShell single-quoted literal. PowerShell ends such a literal
// at the apostrophe and at each typographic single quote (U+2018, U+2019, U+201A,
// U+201B), so every one of them is doubled; nothing else changes.
std::string powerShellLiteral(std::string_view path);

struct ShortcutPaths {
    std::string desktopShortcut;
    std::string startMenuShortcut;
    std::string launcher;       // the shortcuts' target
    std::string installFolder;  // the shortcuts' working folder
};

// One WScript.Shell object; for each shortcut in turn (desktop first) the
// shortcut object, its target, working folder and description, then Save.
std::string shortcutCommand(const ShortcutPaths& paths);

// The five arguments that run `command` in Windows PowerShell.
std::vector<std::string> powerShellArgs(const std::string& command);

}  // namespace movra
