#include "installer/install_steps.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "fake_platform.hpp"
#include "installer/shortcut_command.hpp"
#include "installer/uninstall_entry.hpp"

namespace movra {
namespace {

using testing::FakePlatform;

// Reads a command the way PowerShell reads single-quoted literals: any of the
// five single-quote characters opens and closes one, and two of them in a row
// inside it stand for the second. Returns the literals' values and the text
// with each literal replaced by "%s".
struct ParsedCommand {
    std::string skeleton;
    std::vector<std::string> literals;
};

std::size_t quoteLength(const std::string& text, std::size_t at) {
    if (at >= text.size()) return 0;
    if (text[at] == '\'') return 1;
    for (const char* quote : {"\u2018", "\u2019", "\u201A", "\u201B"}) {
        if (text.compare(at, 3, quote) == 0) return 3;
    }
    return 0;
}

ParsedCommand parsePowerShell(const std::string& command) {
    ParsedCommand parsed;
    std::size_t at = 0;
    while (at < command.size()) {
        std::size_t open = quoteLength(command, at);
        if (open == 0) {
            parsed.skeleton += command[at++];
            continue;
        }
        at += open;
        std::string value;
        for (;;) {
            if (at >= command.size()) {
                parsed.skeleton += "<unterminated>";
                parsed.literals.push_back(value);
                return parsed;
            }
            const std::size_t quote = quoteLength(command, at);
            if (quote == 0) {
                value += command[at++];
                continue;
            }
            const std::size_t next = quoteLength(command, at + quote);
            if (next == 0) {
                at += quote;
                break;
            }
            value += command.substr(at + quote, next);
            at += quote + next;
        }
        parsed.skeleton += "%s";
        parsed.literals.push_back(value);
    }
    return parsed;
}

const std::string kTemplateSkeleton =
    "$ws=New-Object -ComObject WScript.Shell; $s=$ws.CreateShortcut(%s); $s.TargetPath=%s; "
    "$s.WorkingDirectory=%s; $s.Description=%s; $s.Save(); $s=$ws.CreateShortcut(%s); $s.TargetPath=%s; "
    "$s.WorkingDirectory=%s; $s.Description=%s; $s.Save()";

const unsigned char kLauncherBytes[] = {'M', 'Z', 0x90, 0x00, 0x03, 0xFF, 0x00, '\'', 0xE2, 0x80, 0x99};

CarriedTree treeWith(const CarriedFile* files, std::size_t count) { return {files, count}; }

const CarriedFile kPayloadFiles[] = {{"payload/app.exe", kLauncherBytes, sizeof(kLauncherBytes)}};
const std::string kLauncherText(reinterpret_cast<const char*>(kLauncherBytes), sizeof(kLauncherBytes));

const unsigned char kUninstallerBytes[] = {'M', 'Z', 'u', 'n', 0x00, 0x01};
const std::string kUninstallerText(reinterpret_cast<const char*>(kUninstallerBytes), sizeof(kUninstallerBytes));
// Sorted by name, as the build lays them out.
const CarriedFile kSetupFiles[] = {{"payload/app.exe", kLauncherBytes, sizeof(kLauncherBytes)},
                                   {"payload/uninstall.exe", kUninstallerBytes, sizeof(kUninstallerBytes)}};
const std::string kUninstallKeyText =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vantrel.ContractorManager";

std::string powerShellCallFor(const std::string& command) {
    return "start powershell [-NoProfile] [-ExecutionPolicy] [Bypass] [-Command] [" + command + "]";
}

TEST(PowerShellLiteral, DoublesEverySingleQuoteAndNothingElse) {
    struct LiteralCase {
        const char* name;
        std::string path;
        std::string literal;
    };
    const LiteralCase cases[] = {
        {"plain path", "C:\\Users\\Rahim\\Desktop", "'C:\\Users\\Rahim\\Desktop'"},
        {"empty", "", "''"},
        {"apostrophe", "C:\\Users\\O'Brien", "'C:\\Users\\O''Brien'"},
        {"left single quote U+2018", "C:\\Users\\O\u2018Brien", "'C:\\Users\\O\u2018\u2018Brien'"},
        {"right single quote U+2019", "C:\\Users\\O\u2019Brien", "'C:\\Users\\O\u2019\u2019Brien'"},
        {"low single quote U+201A", "C:\\Users\\O\u201ABrien", "'C:\\Users\\O\u201A\u201ABrien'"},
        {"reversed single quote U+201B", "C:\\Users\\O\u201BBrien", "'C:\\Users\\O\u201B\u201BBrien'"},
        {"quotes side by side and at the ends", "'\u2019a''\u201B", "'''\u2019\u2019a''''\u201B\u201B'"},
        {"Bengali letters", "C:\\Users\\রহিম", "'C:\\Users\\রহিম'"},
        {"double quotes and neighbours of U+2018 kept", "a\u201Cb\u201Dc\u2017d\u201Ce", "'a\u201Cb\u201Dc\u2017d\u201Ce'"},
        {"PowerShell specials kept", "C:\\$env:x `(1) ; & | \"", "'C:\\$env:x `(1) ; & | \"'"},
        {"truncated UTF-8 at the end", "x\xE2\x80", "'x\xE2\x80'"},
    };
    for (const LiteralCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(powerShellLiteral(c.path), c.literal);
        // Whatever the path, PowerShell reads back exactly one literal holding it.
        const ParsedCommand parsed = parsePowerShell(powerShellLiteral(c.path));
        EXPECT_EQ(parsed.skeleton, "%s");
        EXPECT_EQ(parsed.literals, std::vector<std::string>{c.path});
    }
}

TEST(ShortcutCommand, FillsTheTemplateDesktopFirst) {
    ShortcutPaths paths{"C:\\U\\Desktop\\a.lnk", "C:\\R\\Programs\\a.lnk", "C:\\L\\V\\C\\M.exe", "C:\\L\\V\\C"};
    EXPECT_EQ(shortcutCommand(paths),
              "$ws=New-Object -ComObject WScript.Shell; $s=$ws.CreateShortcut('C:\\U\\Desktop\\a.lnk'); "
              "$s.TargetPath='C:\\L\\V\\C\\M.exe'; $s.WorkingDirectory='C:\\L\\V\\C'; "
              "$s.Description='Movra Building Contractor Management'; $s.Save(); "
              "$s=$ws.CreateShortcut('C:\\R\\Programs\\a.lnk'); $s.TargetPath='C:\\L\\V\\C\\M.exe'; "
              "$s.WorkingDirectory='C:\\L\\V\\C'; $s.Description='Movra Building Contractor Management'; "
              "$s.Save()");
}

TEST(RunInstaller, NormalRunFollowsTheSteps) {
    FakePlatform platform;
    platform.variables = {{"LOCALAPPDATA", "C:\\Users\\Rahim\\AppData\\Local"},
                          {"USERPROFILE", "C:\\Users\\Rahim"},
                          {"APPDATA", "C:\\Users\\Rahim\\AppData\\Roaming"}};
    runInstaller(platform, treeWith(kPayloadFiles, 1));

    const std::string folder = "C:\\Users\\Rahim\\AppData\\Local\\Vantrel\\ContractorManager";
    const std::string launcher = folder + "\\MOVRA-CONTRACTOR-MANAGEMENT.exe";
    const std::string command =
        "$ws=New-Object -ComObject WScript.Shell; "
        "$s=$ws.CreateShortcut('C:\\Users\\Rahim\\Desktop\\Movra Building Contractor Management.lnk'); "
        "$s.TargetPath='" + launcher + "'; $s.WorkingDirectory='" + folder + "'; "
        "$s.Description='Movra Building Contractor Management'; $s.Save(); "
        "$s=$ws.CreateShortcut('C:\\Users\\Rahim\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\"
        "Movra Building Contractor Management.lnk'); "
        "$s.TargetPath='" + launcher + "'; $s.WorkingDirectory='" + folder + "'; "
        "$s.Description='Movra Building Contractor Management'; $s.Save()";
    const std::vector<std::string> expected = {
        "env LOCALAPPDATA",
        "mkdir " + folder,
        "write " + launcher,
        "env USERPROFILE",
        "env APPDATA",
        powerShellCallFor(command),
        "wait 1",
        "start " + launcher,
    };
    EXPECT_EQ(platform.calls, expected);
    EXPECT_EQ(platform.written, (std::map<std::string, std::string>{{launcher, kLauncherText}}));
}

// Every path that the shortcut command names, for each kind of user folder.
TEST(RunInstaller, QuotesEveryPathSoPowerShellReadsItBack) {
    struct PathCase {
        const char* name;
        std::string localAppData;  // empty: the temporary folder serves
        std::string temp;
        std::string user;
        std::string installFolder;
    };
    const std::string local = "\\AppData\\Local";
    const PathCase cases[] = {
        {"plain user folder", "C:\\Users\\Rahim" + local, "", "C:\\Users\\Rahim",
         "C:\\Users\\Rahim\\AppData\\Local\\Vantrel\\ContractorManager"},
        {"LOCALAPPDATA empty", "", "C:\\Users\\Rahim\\AppData\\Local\\Temp", "C:\\Users\\Rahim",
         "C:\\Users\\Rahim\\AppData\\Local\\Temp\\Vantrel\\ContractorManager"},
        {"apostrophe", "C:\\Users\\O'Brien" + local, "", "C:\\Users\\O'Brien",
         "C:\\Users\\O'Brien\\AppData\\Local\\Vantrel\\ContractorManager"},
        {"U+2018", "C:\\Users\\O\u2018Brien" + local, "", "C:\\Users\\O\u2018Brien",
         "C:\\Users\\O\u2018Brien\\AppData\\Local\\Vantrel\\ContractorManager"},
        {"U+2019", "C:\\Users\\O\u2019Brien" + local, "", "C:\\Users\\O\u2019Brien",
         "C:\\Users\\O\u2019Brien\\AppData\\Local\\Vantrel\\ContractorManager"},
        {"U+201A", "C:\\Users\\O\u201ABrien" + local, "", "C:\\Users\\O\u201ABrien",
         "C:\\Users\\O\u201ABrien\\AppData\\Local\\Vantrel\\ContractorManager"},
        {"U+201B", "C:\\Users\\O\u201BBrien" + local, "", "C:\\Users\\O\u201BBrien",
         "C:\\Users\\O\u201BBrien\\AppData\\Local\\Vantrel\\ContractorManager"},
        {"Bengali letters with an apostrophe; path text that would run as code", "",
         "C:\\Users\\রহিম';calc;'\\Temp", "C:\\Users\\রহিম';calc;'",
         "C:\\Users\\রহিম';calc;'\\Temp\\Vantrel\\ContractorManager"},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakePlatform platform;
        platform.variables = {{"LOCALAPPDATA", c.localAppData},
                              {"USERPROFILE", c.user},
                              {"APPDATA", c.user + "\\AppData\\Roaming"}};
        if (!c.temp.empty()) platform.temp = c.temp;
        runInstaller(platform, treeWith(kPayloadFiles, 1));

        const std::string launcher = c.installFolder + "\\MOVRA-CONTRACTOR-MANAGEMENT.exe";
        const std::string desktop = c.user + "\\Desktop\\Movra Building Contractor Management.lnk";
        const std::string startMenu = c.user +
                                      "\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\"
                                      "Movra Building Contractor Management.lnk";
        EXPECT_EQ(platform.callsStarting("mkdir"), std::vector<std::string>{"mkdir " + c.installFolder});
        EXPECT_EQ(platform.written.count(launcher), 1u);
        EXPECT_EQ(platform.callsStarting("temp").size(), c.localAppData.empty() ? 1u : 0u);

        const std::vector<std::string> starts = platform.callsStarting("start");
        ASSERT_EQ(starts.size(), 2u);
        EXPECT_EQ(starts[1], "start " + launcher);
        const std::string prefix = "start powershell [-NoProfile] [-ExecutionPolicy] [Bypass] [-Command] [";
        ASSERT_EQ(starts[0].rfind(prefix, 0), 0u);
        const std::string command = starts[0].substr(prefix.size(), starts[0].size() - prefix.size() - 1);
        const ParsedCommand parsed = parsePowerShell(command);
        EXPECT_EQ(parsed.skeleton, kTemplateSkeleton);
        const std::string description = "Movra Building Contractor Management";
        EXPECT_EQ(parsed.literals, (std::vector<std::string>{desktop, launcher, c.installFolder, description,
                                                             startMenu, launcher, c.installFolder, description}));
    }
}

TEST(RunInstaller, EndsEarlyOrGoesOnAsEachFailureRequires) {
    const std::map<std::string, std::string> variables = {{"LOCALAPPDATA", "C:\\L"},
                                                          {"USERPROFILE", "C:\\U"},
                                                          {"APPDATA", "C:\\A"}};
    const std::string launcher = "C:\\L\\Vantrel\\ContractorManager\\MOVRA-CONTRACTOR-MANAGEMENT.exe";
    const CarriedFile otherFiles[] = {{"payload/app.ex", kLauncherBytes, sizeof(kLauncherBytes)},
                                      {"payload/app.exe.old", kLauncherBytes, sizeof(kLauncherBytes)}};
    const CarriedFile emptyPayload[] = {{"payload/app.exe", kLauncherBytes, 0}};
    const std::string powerShell = "start powershell [-NoProfile]";

    struct FailureCase {
        const char* name;
        CarriedTree carried;
        std::set<std::string> unwritable;
        std::set<std::string> unstartable;
        std::vector<std::string> flow;  // calls other than environment reads, each cut after its first ']'
        bool written;
    };
    const FailureCase cases[] = {
        {"carried Launcher missing: nothing happens", treeWith(otherFiles, 2), {}, {}, {}, false},
        {"carried tree empty: nothing happens", treeWith(nullptr, 0), {}, {}, {}, false},
        {"carried Launcher empty: nothing happens", treeWith(emptyPayload, 1), {}, {}, {}, false},
        {"write fails: no PowerShell, no start", treeWith(kPayloadFiles, 1), {launcher}, {},
         {"mkdir C:\\L\\Vantrel\\ContractorManager", "write " + launcher}, false},
        {"PowerShell cannot start: Launcher still started", treeWith(kPayloadFiles, 1), {}, {"powershell"},
         {"mkdir C:\\L\\Vantrel\\ContractorManager", "write " + launcher, powerShell, "wait none", "start " + launcher},
         true},
        {"Launcher cannot start: nothing else to do", treeWith(kPayloadFiles, 1), {}, {launcher},
         {"mkdir C:\\L\\Vantrel\\ContractorManager", "write " + launcher, powerShell, "wait 1", "start " + launcher},
         true},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakePlatform platform;
        platform.variables = variables;
        platform.unwritable = c.unwritable;
        platform.unstartable = c.unstartable;
        runInstaller(platform, c.carried);
        std::vector<std::string> flow;
        for (const std::string& call : platform.calls) {
            if (call.rfind("env ", 0) == 0) continue;
            const std::size_t bracket = call.find(']');
            flow.push_back(bracket == std::string::npos ? call : call.substr(0, bracket + 1));
        }
        EXPECT_EQ(flow, c.flow);
        EXPECT_EQ(platform.written.count(launcher), c.written ? 1u : 0u);
        if (c.flow.empty()) {
            EXPECT_TRUE(platform.calls.empty());
        }
    }
}

TEST(RunInstaller, SecondRunWritesAndSavesEverythingAgain) {
    FakePlatform platform;
    platform.variables = {{"LOCALAPPDATA", "C:\\L"}, {"USERPROFILE", "C:\\U"}, {"APPDATA", "C:\\A"}};
    runInstaller(platform, treeWith(kPayloadFiles, 1));
    const std::vector<std::string> firstRun = platform.calls;
    const std::string launcher = "C:\\L\\Vantrel\\ContractorManager\\MOVRA-CONTRACTOR-MANAGEMENT.exe";
    platform.written[launcher] = "left over from an older version";
    platform.calls.clear();

    runInstaller(platform, treeWith(kPayloadFiles, 1));
    ASSERT_EQ(platform.calls.size(), firstRun.size());
    for (std::size_t i = 0; i < firstRun.size(); ++i) {
        // Same steps; only the handle of the waited PowerShell differs.
        if (firstRun[i] == "wait 1") {
            EXPECT_EQ(platform.calls[i], "wait 3");
        } else {
            EXPECT_EQ(platform.calls[i], firstRun[i]);
        }
    }
    EXPECT_EQ(platform.written[launcher], kLauncherText);
}

}  // namespace
}  // namespace movra

namespace movra {
namespace {

using testing::FakePlatform;

// The entry as Settings › Apps reads it, for an install folder.
std::map<std::string, std::string> expectedEntry(const std::string& folder) {
    const std::string uninstaller = folder + "\\MOVRA-CONTRACTOR-MANAGEMENT-Uninstall.exe";
    return {
        {"DisplayName", "Movra Building Contractor Management"},
        {"DisplayIcon", folder + "\\MOVRA-CONTRACTOR-MANAGEMENT.exe,0"},
        {"DisplayVersion", MOVRA_VERSION},
        {"Publisher", "Vantrel"},
        {"InstallLocation", folder},
        {"EstimatedSize", "dword:1"},  // 17 bytes, rounded up to whole KiB
        {"NoModify", "dword:1"},
        {"NoRepair", "dword:1"},
        {"UninstallString", "\"" + uninstaller + "\""},
        {"QuietUninstallString", "\"" + uninstaller + "\" /quiet"},
    };
}

TEST(UninstallEntry, SizeIsRoundedUpToWholeKibibytes) {
    struct SizeCase {
        std::uint64_t bytes;
        std::uint32_t kibibytes;
    };
    const SizeCase cases[] = {{0, 0}, {1, 1}, {1024, 1}, {1025, 2}, {1478656, 1444}};
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.bytes);
        const std::vector<RegistryValue> values = uninstallEntryValues({"F", "F\\L.exe", "F\\U.exe", c.bytes});
        const auto size = std::find_if(values.begin(), values.end(),
                                       [](const RegistryValue& v) { return v.name == "EstimatedSize"; });
        ASSERT_NE(size, values.end());
        EXPECT_TRUE(size->isNumber);
        EXPECT_EQ(size->number, c.kibibytes);
    }
}

// After the steps above have placed the Launcher: the uninstaller beside it,
// then the entry, for user folders of every kind.
TEST(RunInstaller, WritesTheUninstallerThenItsEntryAfterTheSteps) {
    const char* users[] = {"C:\\Users\\Rahim", "C:\\Users\\রহিম O'Brien", "C:\\Users\\করিম \u2018O\u2019Brien\u201A\u201B",
                           "C:\\Users\\a,b"};
    for (const std::string user : users) {
        SCOPED_TRACE(user);
        FakePlatform platform;
        platform.variables = {{"LOCALAPPDATA", user + "\\AppData\\Local"},
                              {"USERPROFILE", user},
                              {"APPDATA", user + "\\AppData\\Roaming"}};
        runInstaller(platform, treeWith(kSetupFiles, 2));

        const std::string folder = user + "\\AppData\\Local\\Vantrel\\ContractorManager";
        const std::string launcher = folder + "\\MOVRA-CONTRACTOR-MANAGEMENT.exe";
        const std::string uninstaller = folder + "\\MOVRA-CONTRACTOR-MANAGEMENT-Uninstall.exe";
        std::vector<std::string> tail(platform.calls.end() - 3, platform.calls.end());
        EXPECT_EQ(tail, (std::vector<std::string>{"start " + launcher, "write " + uninstaller,
                                                  "reg set " + kUninstallKeyText}));
        EXPECT_EQ(platform.written,
                  (std::map<std::string, std::string>{{launcher, kLauncherText}, {uninstaller, kUninstallerText}}));
        EXPECT_EQ(platform.registry[kUninstallKeyText], expectedEntry(folder));
    }
}

TEST(RunInstaller, WritesTheEntryOnlyWhenLauncherAndUninstallerArePlaced) {
    const std::string folder = "C:\\L\\Vantrel\\ContractorManager";
    const std::string launcher = folder + "\\MOVRA-CONTRACTOR-MANAGEMENT.exe";
    const std::string uninstaller = folder + "\\MOVRA-CONTRACTOR-MANAGEMENT-Uninstall.exe";
    const CarriedFile emptyUninstaller[] = {{"payload/app.exe", kLauncherBytes, sizeof(kLauncherBytes)},
                                            {"payload/uninstall.exe", kUninstallerBytes, 0}};
    struct EntryCase {
        const char* name;
        CarriedTree carried;
        std::set<std::string> unwritable;
        bool uninstallerWritten;
        bool entryWritten;
    };
    const EntryCase cases[] = {
        {"both placed", treeWith(kSetupFiles, 2), {}, true, true},
        {"Launcher cannot be written: no uninstaller, no entry", treeWith(kSetupFiles, 2), {launcher}, false, false},
        {"uninstaller cannot be written: no entry", treeWith(kSetupFiles, 2), {uninstaller}, false, false},
        {"no uninstaller carried: no entry", treeWith(kPayloadFiles, 1), {}, false, false},
        {"empty uninstaller carried: no entry", treeWith(emptyUninstaller, 2), {}, false, false},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakePlatform platform;
        platform.variables = {{"LOCALAPPDATA", "C:\\L"}, {"USERPROFILE", "C:\\U"}, {"APPDATA", "C:\\A"}};
        platform.unwritable = c.unwritable;
        runInstaller(platform, c.carried);
        EXPECT_EQ(platform.written.count(uninstaller), c.uninstallerWritten ? 1u : 0u);
        EXPECT_EQ(platform.callsStarting("reg set").size(), c.entryWritten ? 1u : 0u);
        EXPECT_EQ(platform.registry.count(kUninstallKeyText), c.entryWritten ? 1u : 0u);
    }
}

TEST(RunInstaller, ReinstallUpdatesTheEntry) {
    FakePlatform platform;
    platform.variables = {{"LOCALAPPDATA", "C:\\L"}, {"USERPROFILE", "C:\\U"}, {"APPDATA", "C:\\A"}};
    const std::string folder = "C:\\L\\Vantrel\\ContractorManager";
    platform.registry[kUninstallKeyText] = {{"DisplayVersion", "0.9.0"}, {"InstallLocation", "C:\\Old"},
                                            {"EstimatedSize", "dword:9999"}};
    runInstaller(platform, treeWith(kSetupFiles, 2));
    EXPECT_EQ(platform.registry[kUninstallKeyText], expectedEntry(folder));
}

}  // namespace
}  // namespace movra
