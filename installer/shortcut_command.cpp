#include "installer/shortcut_command.hpp"

namespace movra {
namespace {

// Byte length of a single-quote character at `at` in UTF-8 text, or 0:
// "'" and U+2018..U+201B (E2 80 98..9B).
std::size_t singleQuoteAt(std::string_view text, std::size_t at) {
    if (text[at] == '\'') return 1;
    if (at + 2 < text.size() && static_cast<unsigned char>(text[at]) == 0xE2 &&
        static_cast<unsigned char>(text[at + 1]) == 0x80) {
        const unsigned char last = static_cast<unsigned char>(text[at + 2]);
        if (last >= 0x98 && last <= 0x9B) return 3;
    }
    return 0;
}

}  // namespace

std::string powerShellLiteral(std::string_view path) {
    std::string literal = "'";
    for (std::size_t at = 0; at < path.size();) {
        const std::size_t quote = singleQuoteAt(path, at);
        if (quote > 0) {
            const std::string_view character = path.substr(at, quote);
            literal.append(character).append(character);
            at += quote;
        } else {
            literal += path[at++];
        }
    }
    literal += '\'';
    return literal;
}

std::string shortcutCommand(const ShortcutPaths& paths) {
    const std::string launcher = powerShellLiteral(paths.launcher);
    const std::string folder = powerShellLiteral(paths.installFolder);
    const std::string description = powerShellLiteral(kShortcutDescription);
    auto oneShortcut = [&](const std::string& shortcut) {
        return "$s=$ws.CreateShortcut(" + powerShellLiteral(shortcut) + "); $s.TargetPath=" + launcher +
               "; $s.WorkingDirectory=" + folder + "; $s.Description=" + description + "; $s.Save()";
    };
    return "$ws=New-Object -ComObject WScript.Shell; " + oneShortcut(paths.desktopShortcut) + "; " +
           oneShortcut(paths.startMenuShortcut);
}

std::vector<std::string> powerShellArgs(const std::string& command) {
    return {"-NoProfile", "-ExecutionPolicy", "Bypass", "-Command", command};
}

}  // namespace movra
