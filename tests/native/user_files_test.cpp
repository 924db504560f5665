// The platform's file operations as the local store uses them: the XDG
// folders, atomic writes over the fake, and the POSIX implementation over a
// real temporary folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "common/platform.hpp"
#include "tests/native/fake_platform.hpp"

namespace movra {
namespace {

using testing::FakePlatform;

// ---- XDG folders ------------------------------------------------------------------

TEST(XdgDocumentsFolder, FollowsTheVariableThenUserDirsThenHome) {
    const struct {
        const char* name;
        std::map<std::string, std::string> variables;
        const char* userDirs;  // nullptr: no such file
        const char* expected;
    } kCases[] = {
        {"variable wins", {{"HOME", "/home/rahim"}, {"XDG_DOCUMENTS_DIR", "/data/docs"}},
         "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n", "/data/docs"},
        {"relative variable is ignored", {{"HOME", "/home/rahim"}, {"XDG_DOCUMENTS_DIR", "docs"}}, nullptr,
         "/home/rahim/Documents"},
        {"user-dirs line with $HOME", {{"HOME", "/home/rahim"}},
         "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/কাগজ\"\n",
         "/home/rahim/কাগজ"},
        {"user-dirs absolute line", {{"HOME", "/home/rahim"}}, "  XDG_DOCUMENTS_DIR=\"/srv/o\\\"brien\"\n",
         "/srv/o\"brien"},
        {"user-dirs relative line is ignored", {{"HOME", "/home/rahim"}}, "XDG_DOCUMENTS_DIR=\"Docs\"\n",
         "/home/rahim/Documents"},
        {"another variable is not $HOME", {{"HOME", "/home/rahim"}}, "XDG_DOCUMENTS_DIR=\"$HOMEX/d\"\n",
         "/home/rahim/Documents"},
        {"commented line is ignored", {{"HOME", "/home/rahim"}}, "#XDG_DOCUMENTS_DIR=\"/x\"\n",
         "/home/rahim/Documents"},
        {"no user-dirs file", {{"HOME", "/home/rahim"}}, nullptr, "/home/rahim/Documents"},
        {"config home moved", {{"HOME", "/home/rahim"}, {"XDG_CONFIG_HOME", "/cfg"}},
         "XDG_DOCUMENTS_DIR=\"$HOME/Moved\"\n", "/home/rahim/Moved"},
        {"no home", {}, nullptr, ""},
    };
    for (const auto& c : kCases) {
        FakePlatform platform('/');
        platform.variables = c.variables;
        const std::string config =
            c.variables.count("XDG_CONFIG_HOME") ? c.variables.at("XDG_CONFIG_HOME") : "/home/rahim/.config";
        if (c.userDirs) platform.store(config + "/user-dirs.dirs", c.userDirs);
        EXPECT_EQ(xdgDocumentsFolder(platform), c.expected) << c.name;
    }
}

// ---- Atomic writes over the fake ------------------------------------------------------

TEST(WriteFileAtomically, WritesBesideThenReplaces) {
    FakePlatform platform('/');
    platform.store("/d/a.json", "old");
    platform.calls.clear();
    EXPECT_EQ(writeFileAtomically(platform, "/d/a.json", "new"), FileResult::Ok);
    EXPECT_EQ(platform.written.at("/d/a.json"), "new");
    EXPECT_EQ(platform.written.count("/d/a.json.tmp"), 0u);
    EXPECT_EQ(platform.calls, (std::vector<std::string>{"write synced /d/a.json.tmp",
                                                        "replace /d/a.json.tmp -> /d/a.json"}));
}

TEST(WriteFileAtomically, AFailureLeavesTheOldFileAndNoTemporary) {
    const struct {
        const char* name;
        void (*arrange)(FakePlatform&);
        FileResult expected;
    } kCases[] = {
        {"write cut halfway", [](FakePlatform& p) { p.cutWrites["/d/a.json.tmp"] = 2; }, FileResult::Failed},
        {"disk full", [](FakePlatform& p) { p.diskFull = true; }, FileResult::DiskFull},
        {"replace refused", [](FakePlatform& p) { p.unreplaceable.insert("/d/a.json"); }, FileResult::Failed},
    };
    for (const auto& c : kCases) {
        FakePlatform platform('/');
        platform.store("/d/a.json", "old bytes");
        c.arrange(platform);
        EXPECT_EQ(writeFileAtomically(platform, "/d/a.json", "new bytes"), c.expected) << c.name;
        EXPECT_EQ(platform.written.at("/d/a.json"), "old bytes") << c.name;
        EXPECT_EQ(platform.written.count("/d/a.json.tmp"), 0u) << c.name;
    }
}

// ---- The POSIX implementation over a real folder ------------------------------------------

class RealFolder : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/movra-files.XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
    }
    void TearDown() override {
        for (const FolderEntry& entry : platform.listFolder(root)) {
            if (entry.isFolder) ::rmdir((root + "/" + entry.name).c_str());
            else ::unlink((root + "/" + entry.name).c_str());
        }
        ::rmdir(root.c_str());
    }

    Platform& platform = systemPlatform();
    std::string root;
};

TEST_F(RealFolder, WritesReadsListsAndRemoves) {
    const std::string path = root + "/a.json";
    const std::string bytes(3 * 1024 * 1024 + 7, 'x');
    ASSERT_EQ(writeFileAtomically(platform, path, "old"), FileResult::Ok);
    ASSERT_EQ(writeFileAtomically(platform, path, bytes), FileResult::Ok);
    std::string read;
    EXPECT_EQ(platform.readFile(path, read), FileResult::Ok);
    EXPECT_EQ(read, bytes);
    ASSERT_TRUE(platform.makeFolders(root + "/sub"));

    std::vector<FolderEntry> entries = platform.listFolder(root);
    std::sort(entries.begin(), entries.end(), [](auto& a, auto& b) { return a.name < b.name; });
    ASSERT_EQ(entries.size(), 2u);  // no temporary file left
    EXPECT_EQ(entries[0].name, "a.json");
    EXPECT_EQ(entries[0].size, bytes.size());
    EXPECT_FALSE(entries[0].isFolder);
    EXPECT_NEAR(static_cast<double>(entries[0].modified), static_cast<double>(::time(nullptr)), 60);
    EXPECT_EQ(entries[1].name, "sub");
    EXPECT_TRUE(entries[1].isFolder);

    EXPECT_TRUE(platform.removeFile(path));
    EXPECT_TRUE(platform.removeFile(path));  // already gone
    EXPECT_EQ(platform.readFile(path, read), FileResult::NotFound);
    EXPECT_TRUE(platform.listFolder(root + "/missing").empty());
}

TEST_F(RealFolder, TellsAFullDiskFromOtherFailures) {
    // Every write to /dev/full fails with ENOSPC.
    EXPECT_EQ(platform.writeFileSynced("/dev/full", "bytes"), FileResult::DiskFull);
    EXPECT_EQ(platform.writeFileSynced(root + "/missing/a.json", "bytes"), FileResult::NotFound);
    EXPECT_EQ(platform.replaceFile(root + "/none", root + "/a.json"), FileResult::NotFound);
    std::string read;
    EXPECT_EQ(platform.readFile(root, read), FileResult::Failed);  // a folder is not a file
}

TEST_F(RealFolder, LocalDateIsTodaysDate) {
    const std::string date = platform.localDate();
    ASSERT_EQ(date.size(), 10u);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    EXPECT_EQ(std::stoi(date.substr(0, 4)), local.tm_year + 1900);
    EXPECT_EQ(std::stoi(date.substr(5, 2)), local.tm_mon + 1);
}

}  // namespace
}  // namespace movra
