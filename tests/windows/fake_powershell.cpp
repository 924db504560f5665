// Stands in for powershell.exe: records its arguments, then carries out the
// shortcut command the way Windows PowerShell would, making real shortcuts
// with IShellLinkW. It understands only the statements of that command and
// reads single-quoted literals by PowerShell's rules, so a path that ends its
// literal early shows as an error. "<n>.result" lists what it did, a line each:
//   save <TAB> shortcut <TAB> target <TAB> working folder <TAB> description
//   error <TAB> statement
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/windows/test_record.hpp"

namespace {

using movra::wintest::utf8;

// "'" and the typographic single quotes, which PowerShell treats alike.
bool isSingleQuote(wchar_t c) { return c == L'\'' || (c >= 0x2018 && c <= 0x201B); }

// A statement with each single-quoted literal taken out and replaced by "%s".
struct Statement {
    std::wstring skeleton;
    std::vector<std::wstring> literals;
};

// Splits the command at semicolons outside literals. Inside a literal two
// single quotes in a row stand for the second one.
std::optional<std::vector<Statement>> splitStatements(const std::wstring& command) {
    std::vector<Statement> statements(1);
    for (std::size_t at = 0; at < command.size();) {
        const wchar_t c = command[at];
        if (c == L';') {
            statements.emplace_back();
            ++at;
            continue;
        }
        if (!isSingleQuote(c)) {
            statements.back().skeleton += c;
            ++at;
            continue;
        }
        std::wstring value;
        for (++at;; ++at) {
            if (at >= command.size()) return std::nullopt;  // unterminated literal: a parse error
            if (!isSingleQuote(command[at])) {
                value += command[at];
            } else if (at + 1 < command.size() && isSingleQuote(command[at + 1])) {
                value += command[++at];
            } else {
                ++at;
                break;
            }
        }
        statements.back().skeleton += L"%s";
        statements.back().literals.push_back(value);
    }
    for (Statement& s : statements) {
        const std::size_t first = s.skeleton.find_first_not_of(L' ');
        const std::size_t last = s.skeleton.find_last_not_of(L' ');
        s.skeleton = first == std::wstring::npos ? L"" : s.skeleton.substr(first, last - first + 1);
    }
    return statements;
}

struct Shortcut {
    std::wstring path, target, folder, description;
};

HRESULT saveShortcut(const Shortcut& shortcut) {
    IShellLinkW* link = nullptr;
    HRESULT result = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                      reinterpret_cast<void**>(&link));
    if (FAILED(result)) return result;
    link->SetPath(shortcut.target.c_str());
    link->SetWorkingDirectory(shortcut.folder.c_str());
    link->SetDescription(shortcut.description.c_str());
    IPersistFile* file = nullptr;
    result = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
    if (SUCCEEDED(result)) {
        result = file->Save(shortcut.path.c_str(), TRUE);
        file->Release();
    }
    link->Release();
    return result;
}

std::string runShortcutCommand(const std::wstring& command) {
    const std::optional<std::vector<Statement>> statements = splitStatements(command);
    if (!statements) return "error\tunterminated literal\n";
    std::string report;
    bool shell = false;
    std::optional<Shortcut> current;
    for (const Statement& s : *statements) {
        const std::wstring& k = s.skeleton;
        const bool oneLiteral = s.literals.size() == 1;
        if (k == L"$ws=New-Object -ComObject WScript.Shell" && s.literals.empty()) {
            shell = true;
        } else if (k == L"$s=$ws.CreateShortcut(%s)" && oneLiteral && shell) {
            current = Shortcut{s.literals[0], L"", L"", L""};
        } else if (k == L"$s.TargetPath=%s" && oneLiteral && current) {
            current->target = s.literals[0];
        } else if (k == L"$s.WorkingDirectory=%s" && oneLiteral && current) {
            current->folder = s.literals[0];
        } else if (k == L"$s.Description=%s" && oneLiteral && current) {
            current->description = s.literals[0];
        } else if (k == L"$s.Save()" && s.literals.empty() && current) {
            const HRESULT saved = saveShortcut(*current);
            if (SUCCEEDED(saved)) {
                report += "save\t" + utf8(current->path) + "\t" + utf8(current->target) + "\t" +
                          utf8(current->folder) + "\t" + utf8(current->description) + "\n";
            } else {
                report += "error\tsave " + utf8(current->path) + " failed\n";
            }
        } else {
            std::wstring text = k;
            for (const std::wstring& literal : s.literals) text += L" [" + literal + L"]";
            report += "error\t" + utf8(text) + "\n";
        }
    }
    return report;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    using namespace movra::wintest;
    const std::vector<std::wstring> args = parsedArguments();
    const std::wstring record = recordCall(args);
    std::string report;
    if (args.size() == 6 && args[4] == L"-Command") {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        report = runShortcutCommand(args[5]);
        CoUninitialize();
    } else {
        report = "error\tnot the shortcut command line\n";
    }
    if (!record.empty()) writeWhole(record + L".result", report);
    return 0;
}
