// Every answer of the local store: over the fake platform by tables, and over
// a real temporary folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "common/sha256.hpp"
#include "launcher/local_store.hpp"
#include "tests/native/fake_platform.hpp"

namespace movra {
namespace {

using testing::FakePlatform;

const std::string kPicture = "\xff\xd8\xff\xe0 a picture's bytes";
const std::string kHash = sha256Hex(kPicture);
const std::string kData = "C:\\Users\\Rahim\\Documents\\Movra Contractor";
const std::string kPictures = kData + "\\Pictures";
const std::string kBackups = kData + "\\Backups";
const std::string kNamed = kBackups + "\\Named";
const std::string kDatabase = R"({"projects":[{"id":"p1","name":"কাজ","image":"/local/pictures/x.png"}],"n":-1.5e3})";

// Keeps a table's texts alive for the views of its requests.
std::string_view kept(std::string text) {
    static std::deque<std::string> texts;
    return texts.emplace_back(std::move(text));
}

// A request as the page sends it: reads with the right Host, writes with the
// Origin and the marker too.
LocalRequest request(std::string_view method, std::string target, std::string body = {}) {
    LocalRequest r;
    r.method = method;
    r.target = kept(std::move(target));
    r.host = kLocalHost;
    if (method == "PUT" || method == "DELETE") {
        r.origin = kLocalOrigin;
        r.marker = "1";
    }
    r.body = kept(std::move(body));
    return r;
}

// ---- Routes, names and headers ---------------------------------------------------------

struct Case {
    const char* name;
    LocalRequest request;
    int status;
    std::vector<std::pair<const char*, const char*>> headers;  // nullptr value: absent
};

LocalRequest with(LocalRequest r, std::function<void(LocalRequest&)> change) {
    change(r);
    return r;
}

TEST(LocalStore, AnswersEveryRouteAndRefusesEveryTrick) {
    const std::string png = "/local/pictures/" + kHash + ".png";
    const std::string upper = "/local/pictures/" + std::string(64, 'A') + ".png";
    std::string upperHash = kHash;
    for (char& c : upperHash) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string wrongHash = "/local/pictures/" + std::string(64, 'a') + ".png";
    const std::string shortName = "/local/pictures/" + kHash.substr(1) + ".png";
    const std::string svg = "/local/pictures/" + kHash + ".svg";
    const std::string html = "/local/pictures/" + kHash + ".html";
    const std::string capitalExt = "/local/pictures/" + kHash + ".PNG";
    const std::string doubleExt = "/local/pictures/" + kHash + ".png.svg";
    const std::string tooBig(kPictureLimit + 1, 'x');
    const char* kCsp = "default-src 'none'; sandbox";
    const char* kJson = "application/json; charset=utf-8";
    const std::string size = std::to_string(kPicture.size());

    const Case kCases[] = {
        // Status.
        {"status", request("GET", "/local/status"), 200,
         {{"Content-Type", kJson}, {"Cache-Control", "no-store"}, {"X-Content-Type-Options", "nosniff"}}},
        {"status HEAD", request("HEAD", "/local/status"), 200, {{"Content-Type", kJson}}},
        // Host: only the exact address and port (no DNS rebinding).
        {"Host localhost", with(request("GET", "/local/status"), [](auto& r) { r.host = "localhost:19744"; }), 403, {}},
        {"Host without port", with(request("GET", "/local/status"), [](auto& r) { r.host = "127.0.0.1"; }), 403, {}},
        {"Host rebinding name", with(request("GET", png), [](auto& r) { r.host = "evil.example:19744"; }), 403, {}},
        {"Host absent", with(request("GET", "/local/status"), [](auto& r) { r.host = ""; }), 403, {}},
        {"Host upper case port trick", with(request("GET", "/local/status"), [](auto& r) { r.host = "127.0.0.1:019744"; }), 403, {}},
        // Methods: a preflight is never approved.
        {"OPTIONS preflight", request("OPTIONS", png), 405,
         {{"Allow", "GET, HEAD, PUT"}, {"Access-Control-Allow-Origin", nullptr}}},
        {"POST status", request("POST", "/local/status"), 405, {{"Allow", "GET, HEAD"}}},
        {"DELETE picture", request("DELETE", png), 405, {}},
        {"GET daily backup address", request("GET", "/local/backups/auto"), 405, {{"Allow", "PUT"}}},
        {"PUT backup list", request("PUT", "/local/backups/", "{}"), 405, {}},
        {"unknown route", request("GET", "/local/other"), 404, {}},
        {"backups without slash", request("GET", "/local/backups"), 404, {}},
        // Picture reads.
        {"picture", request("GET", png), 200,
         {{"Content-Type", "image/png"},
          {"Cache-Control", "public, max-age=31536000, immutable"},
          {"X-Content-Type-Options", "nosniff"},
          {"Content-Security-Policy", kCsp},
          {"Content-Length", size.c_str()}}},
        {"picture with a query", request("GET", png + "?v=2"), 200, {{"Content-Type", "image/png"}}},
        {"picture HEAD", request("HEAD", png), 200, {{"Content-Length", size.c_str()}}},
        {"picture not stored", request("GET", wrongHash), 404, {{"Cache-Control", "no-store"}}},
        {"upper-case hex", request("GET", upper), 404, {}},
        {"63 hex digits", request("GET", shortName), 404, {}},
        {"svg", request("GET", svg), 404, {}},
        {"html", request("GET", html), 404, {}},
        {"upper-case extension", request("GET", capitalExt), 404, {}},
        {"double extension", request("GET", doubleExt), 404, {}},
        {"dot dot", request("GET", "/local/pictures/../backups/auto-2026-12-14.json"), 404, {}},
        {"escaped slash", request("GET", "/local/pictures/..%2fBackups%2fa.json"), 404, {}},
        {"backslash", request("GET", "/local/pictures/..\\Backups\\a.json"), 404, {}},
        {"empty name", request("GET", "/local/pictures/"), 404, {}},
        // Picture writes.
        {"store a picture", request("PUT", "/local/pictures/" + kHash + ".jpg", kPicture), 201, {{"Content-Type", kJson}}},
        {"write without Origin", with(request("PUT", png, kPicture), [](auto& r) { r.origin = ""; }), 403, {}},
        {"write from another origin",
         with(request("PUT", png, kPicture), [](auto& r) { r.origin = "http://localhost:19744"; }), 403, {}},
        {"write from an opaque origin", with(request("PUT", png, kPicture), [](auto& r) { r.origin = "null"; }), 403, {}},
        {"write without the marker", with(request("PUT", png, kPicture), [](auto& r) { r.marker = ""; }), 403, {}},
        {"write with another marker", with(request("PUT", png, kPicture), [](auto& r) { r.marker = "true"; }), 403, {}},
        {"write with the wrong Host", with(request("PUT", png, kPicture), [](auto& r) { r.host = "127.0.0.1"; }), 403, {}},
        {"wrong hash", request("PUT", wrongHash, kPicture), 400, {}},
        {"svg with the right hash", request("PUT", svg, kPicture), 400, {}},
        {"html with the right hash", request("PUT", html, kPicture), 400, {}},
        {"upper-case hex write", request("PUT", "/local/pictures/" + upperHash + ".png", kPicture), 400, {}},
        {"path trick write", request("PUT", "/local/pictures/..%2f..%2fx.png", kPicture), 400, {}},
        {"picture over 25 MiB", request("PUT", "/local/pictures/" + sha256Hex(tooBig) + ".jpg", tooBig), 413, {}},
        // Backups.
        {"daily backup", request("PUT", "/local/backups/auto", kDatabase), 201, {{"Content-Type", kJson}}},
        {"daily backup not JSON", request("PUT", "/local/backups/auto", "{\"a\":"), 400, {}},
        {"daily backup an array", request("PUT", "/local/backups/auto", "[]"), 400, {}},
        {"daily backup two objects", request("PUT", "/local/backups/auto", "{}{}"), 400, {}},
        {"daily backup without the marker",
         with(request("PUT", "/local/backups/auto", kDatabase), [](auto& r) { r.marker = ""; }), 403, {}},
        {"daily backup over 64 MiB",
         request("PUT", "/local/backups/auto", "{\"a\":\"" + std::string(kBackupLimit, 'x') + "\"}"), 413, {}},
        {"backup list", request("GET", "/local/backups/"), 200, {{"Content-Type", kJson}}},
        {"a backup", request("GET", "/local/backups/auto-2026-12-14.json"), 200,
         {{"Content-Type", kJson}, {"Cache-Control", "no-store"}, {"X-Content-Type-Options", "nosniff"}}},
        {"a backup copied in by the user", request("GET", "/local/backups/movra-backup_1.json"), 200, {}},
        {"backup not there", request("GET", "/local/backups/auto-2020-01-01.json"), 404, {}},
        {"backup escaped slash", request("GET", "/local/backups/..%2fPictures%2fa.json"), 404, {}},
        {"backup backslash", request("GET", "/local/backups/..\\a.json"), 404, {}},
        {"backup hidden name", request("GET", "/local/backups/.probe.json"), 404, {}},
        {"backup not JSON", request("GET", "/local/backups/notes.txt"), 404, {}},
        {"backup device name", request("GET", "/local/backups/CON.json"), 404, {}},
        {"backup device name with digits", request("GET", "/local/backups/com1.x.json"), 404, {}},
        {"backup with a space", request("GET", "/local/backups/a%20b.json"), 404, {}},

        {"named backup list", request("GET", "/local/named-backups/"), 200, {{"Content-Type", kJson}}},
        {"named backups without slash", request("GET", "/local/named-backups"), 404, {}},
        {"a named backup", request("GET", "/local/named-backups/before-move.json"), 200,
         {{"Content-Type", kJson}, {"Cache-Control", "no-store"}, {"Content-Security-Policy", kCsp}}},
        {"a named backup HEAD", request("HEAD", "/local/named-backups/before-move.json"), 200, {}},
        {"named backup not there", request("GET", "/local/named-backups/other.json"), 404, {}},
        {"a daily backup is no named one", request("GET", "/local/named-backups/auto-2026-12-14.json"), 404, {}},
        {"store a named backup", request("PUT", "/local/named-backups/emptied-2026-12-15.json", kDatabase), 201,
         {{"Content-Type", kJson}}},
        {"replace a named backup", request("PUT", "/local/named-backups/before-move.json", "{}"), 200, {}},
        {"named backup not JSON", request("PUT", "/local/named-backups/a.json", "[1]"), 400, {}},
        {"named backup over 64 MiB", request("PUT", "/local/named-backups/a.json", std::string(kBackupLimit + 1, ' ')), 413, {}},
        {"named backup without the marker",
         with(request("PUT", "/local/named-backups/a.json", "{}"), [](auto& r) { r.marker = ""; }), 403, {}},
        {"named backup from another origin",
         with(request("PUT", "/local/named-backups/a.json", "{}"), [](auto& r) { r.origin = "http://evil.example"; }), 403, {}},
        {"named backup up a folder", request("PUT", "/local/named-backups/../auto-2026-12-14.json", "{}"), 400, {}},
        {"named backup escaped slash", request("PUT", "/local/named-backups/..%2f..%2fPictures%2fa.json", "{}"), 400, {}},
        {"named backup backslash", request("PUT", "/local/named-backups/..\\a.json", "{}"), 400, {}},
        {"named backup dots only", request("PUT", "/local/named-backups/...json", "{}"), 400, {}},
        {"named backup hidden name", request("PUT", "/local/named-backups/.a.json", "{}"), 400, {}},
        {"named backup device name", request("PUT", "/local/named-backups/NUL.json", "{}"), 400, {}},
        {"named backup not .json", request("PUT", "/local/named-backups/a.exe", "{}"), 400, {}},
        {"named backup read up a folder", request("GET", "/local/named-backups/../auto-2026-12-14.json"), 404, {}},
        {"POST named backup", request("POST", "/local/named-backups/a.json", "{}"), 405, {{"Allow", "GET, HEAD, PUT, DELETE"}}},
        {"DELETE named backup list", request("DELETE", "/local/named-backups/"), 405, {{"Allow", "GET, HEAD"}}},
        {"delete a named backup", request("DELETE", "/local/named-backups/before-move.json"), 200, {{"Content-Type", kJson}}},
        {"delete a named backup not there", request("DELETE", "/local/named-backups/other.json"), 404, {}},
        {"delete without the marker",
         with(request("DELETE", "/local/named-backups/before-move.json"), [](auto& r) { r.marker = ""; }), 403, {}},
        {"delete without Origin",
         with(request("DELETE", "/local/named-backups/before-move.json"), [](auto& r) { r.origin = ""; }), 403, {}},
        {"delete a daily backup", request("DELETE", "/local/backups/auto-2026-12-14.json"), 405, {}},
        {"delete a named backup up a folder", request("DELETE", "/local/named-backups/..%2fauto-2026-12-14.json"), 404, {}},
    };
    for (const Case& c : kCases) {
        FakePlatform platform;
        platform.store(kPictures + "\\" + kHash + ".png", kPicture);
        platform.store(kBackups + "\\auto-2026-12-14.json", kDatabase);
        platform.store(kBackups + "\\movra-backup_1.json", "{}");
        platform.store(kBackups + "\\CON.json", "{}");
        platform.store(kBackups + "\\notes.txt", "notes");
        platform.store(kNamed + "\\before-move.json", kDatabase);
        LocalStore store(platform);
        const AssetAnswer answer = store.answer(c.request);
        EXPECT_EQ(answer.status, c.status) << c.name;
        for (const auto& [name, value] : c.headers) {
            if (value == nullptr) EXPECT_EQ(answer.header(name), "") << c.name << ": " << name;
            else EXPECT_EQ(answer.header(name), value) << c.name << ": " << name;
        }
        if (c.request.method != "HEAD")
            EXPECT_EQ(answer.header("Content-Length"), std::to_string(answer.body().size())) << c.name;
        else
            EXPECT_EQ(answer.body(), "") << c.name;
        // What the head alone decides is decided the same way before the body is read.
        LocalRequest head = c.request;
        head.body = {};
        const std::optional<AssetAnswer> early = LocalStore(platform).refusalBeforeBody(head);
        if (early) {
            EXPECT_EQ(early->status, c.status) << c.name;
        }
        if (c.status == 403 || c.status == 405) {
            EXPECT_TRUE(early) << c.name;
        }
    }
}

TEST(LocalStore, ReadsBackWhatItStores) {
    FakePlatform platform;
    LocalStore store(platform);
    const std::string png = "/local/pictures/" + kHash + ".webp";
    EXPECT_EQ(store.answer(request("PUT", png, kPicture)).status, 201);
    EXPECT_EQ(platform.written.at(kPictures + "\\" + kHash + ".webp"), kPicture);

    // A second store of the same picture writes nothing.
    const std::size_t writes = platform.callsStarting("write").size();
    const AssetAnswer again = store.answer(request("PUT", png, kPicture));
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(again.body(), "{\"path\":\"" + png + "\",\"size\":" + std::to_string(kPicture.size()) + "}");
    EXPECT_EQ(platform.callsStarting("write").size(), writes);

    const AssetAnswer read = store.answer(request("GET", png));
    EXPECT_EQ(read.body(), kPicture);
    EXPECT_EQ(read.header("Content-Type"), "image/webp");

    const AssetAnswer saved = store.answer(request("PUT", "/local/backups/auto", kDatabase));
    EXPECT_EQ(saved.body(), "{\"name\":\"auto-2026-12-15.json\",\"size\":" + std::to_string(kDatabase.size()) + "}");
    EXPECT_EQ(store.answer(request("GET", "/local/backups/auto-2026-12-15.json")).body(), kDatabase);
    EXPECT_EQ(store.answer(request("PUT", "/local/backups/auto", "{}")).status, 200);  // today's, replaced
    EXPECT_EQ(platform.written.at(kBackups + "\\auto-2026-12-15.json"), "{}");
}

TEST(LocalStore, ListsBackupsNewestFirst) {
    FakePlatform platform;
    platform.clock = 1'765'843'200;  // 2025-12-16T00:00:00Z
    platform.store(kBackups + "\\auto-2026-12-13.json", "{}");
    platform.store(kBackups + "\\mine.json", "{\"a\":1}");
    platform.store(kBackups + "\\auto-2026-12-14.json", "{\"b\":22}");
    platform.store(kBackups + "\\auto-2026-12-15.json.tmp", "{");  // a write in progress
    platform.store(kBackups + "\\readme.txt", "x");
    platform.existing.insert(kBackups + "\\folder.json");  // a folder
    LocalStore store(platform);
    const AssetAnswer list = store.answer(request("GET", "/local/backups/"));
    EXPECT_EQ(list.status, 200);
    EXPECT_EQ(list.body(),
              "[{\"name\":\"auto-2026-12-14.json\",\"size\":8,\"modified\":\"2025-12-16T00:00:02Z\"},"
              "{\"name\":\"mine.json\",\"size\":7,\"modified\":\"2025-12-16T00:00:01Z\"},"
              "{\"name\":\"auto-2026-12-13.json\",\"size\":2,\"modified\":\"2025-12-16T00:00:00Z\"}]");
}

TEST(LocalStore, KeepsNamedBackupsApartUntilDeleted) {
    FakePlatform platform;
    platform.clock = 1'765'843'200;  // 2025-12-16T00:00:00Z
    LocalStore store(platform);
    ASSERT_EQ(store.answer(request("PUT", "/local/named-backups/emptied-2026-12-15.json", kDatabase)).status, 201);
    EXPECT_EQ(platform.written.at(kNamed + "\\emptied-2026-12-15.json"), kDatabase);
    ASSERT_EQ(store.answer(request("PUT", "/local/named-backups/mine.json", "{}")).status, 201);
    EXPECT_EQ(store.answer(request("GET", "/local/named-backups/")).body(),
              "[{\"name\":\"mine.json\",\"size\":2,\"modified\":\"2025-12-16T00:00:03Z\"},"
              "{\"name\":\"emptied-2026-12-15.json\",\"size\":" + std::to_string(kDatabase.size()) +
              ",\"modified\":\"2025-12-16T00:00:02Z\"}]");
    EXPECT_EQ(store.answer(request("GET", "/local/named-backups/emptied-2026-12-15.json")).body(), kDatabase);

    // The daily backups neither list nor prune them.
    for (int day = 1; day <= 70; ++day) {
        char name[32];
        std::snprintf(name, sizeof name, "auto-2026-%02d-%02d.json", day / 28 + 1, day % 28 + 1);
        platform.store(kBackups + "\\" + name, "{}");
    }
    ASSERT_EQ(store.answer(request("PUT", "/local/backups/auto", kDatabase)).status, 201);
    EXPECT_EQ(store.answer(request("GET", "/local/backups/")).body().find("mine.json"), std::string::npos);
    EXPECT_TRUE(platform.written.count(kNamed + "\\mine.json"));
    EXPECT_TRUE(platform.written.count(kNamed + "\\emptied-2026-12-15.json"));

    EXPECT_EQ(store.answer(request("DELETE", "/local/named-backups/mine.json")).status, 200);
    EXPECT_FALSE(platform.written.count(kNamed + "\\mine.json"));
    EXPECT_EQ(store.answer(request("GET", "/local/named-backups/mine.json")).status, 404);
    EXPECT_EQ(store.answer(request("DELETE", "/local/named-backups/mine.json")).status, 404);
    EXPECT_TRUE(platform.written.count(kNamed + "\\emptied-2026-12-15.json"));

    // A file that cannot be removed is told as a failure.
    platform.unremovable.insert(kNamed + "\\emptied-2026-12-15.json");
    EXPECT_EQ(store.answer(request("DELETE", "/local/named-backups/emptied-2026-12-15.json")).status, 500);
}

TEST(LocalStore, KeepsTheNewestSixtyDailyBackupsAndNothingElseIsTouched) {
    FakePlatform platform;
    // 70 daily files, one a day back from yesterday, and files of other names.
    std::vector<std::string> days;
    for (int month = 10; month <= 12; ++month)
        for (int day = 1; day <= 31; ++day) {
            char name[32];
            std::snprintf(name, sizeof name, "auto-2026-%02d-%02d.json", month, day);
            if (std::string(name) < "auto-2026-12-15.json") days.push_back(name);
        }
    days.erase(days.begin(), days.end() - 70);
    for (const std::string& day : days) platform.store(kBackups + "\\" + day, "{}");
    const std::vector<std::string> others = {"auto-notes.json", "auto-2026-1-1.json", "auto-2020-01-01.json.bak",
                                             "my backup.json", "movra-backup-2020-01-01.json", "a.txt"};
    for (const std::string& other : others) platform.store(kBackups + "\\" + other, "mine");
    platform.store(kPictures + "\\auto-2019-01-01.json", "{}");

    LocalStore store(platform);
    ASSERT_EQ(store.answer(request("PUT", "/local/backups/auto", kDatabase)).status, 201);

    int daily = 0;
    for (const FolderEntry& entry : platform.listFolder(kBackups))
        if (isDailyBackupName(entry.name)) ++daily;
    EXPECT_EQ(daily, 60);
    EXPECT_TRUE(platform.written.count(kBackups + "\\auto-2026-12-15.json"));
    EXPECT_TRUE(platform.written.count(kBackups + "\\" + days.back()));
    EXPECT_TRUE(platform.written.count(kBackups + "\\" + days[11]));   // the 60th newest
    EXPECT_FALSE(platform.written.count(kBackups + "\\" + days[10]));  // the 61st
    for (const std::string& other : others) EXPECT_EQ(platform.written.at(kBackups + "\\" + other), "mine") << other;
    EXPECT_TRUE(platform.written.count(kPictures + "\\auto-2019-01-01.json"));
    EXPECT_EQ(platform.callsStarting("remove " + kBackups + "\\auto-").size(), 11u);
}

TEST(LocalStore, AFailedWriteLeavesTheOldFile) {
    const std::string today = kBackups + "\\auto-2026-12-15.json";
    const std::string picture = kPictures + "\\" + kHash + ".gif";
    const struct {
        const char* name;
        std::function<void(FakePlatform&)> arrange;
        int status;
    } kCases[] = {
        {"backup cut halfway", [&](FakePlatform& p) { p.cutWrites[today + ".tmp"] = 10; }, 500},
        {"picture cut halfway", [&](FakePlatform& p) { p.cutWrites[picture + ".tmp"] = 10; }, 500},
        {"disk full", [](FakePlatform& p) { p.diskFull = true; }, 507},
        {"replace refused", [&](FakePlatform& p) { p.unreplaceable = {today, picture}; }, 500},
    };
    for (const auto& c : kCases) {
        FakePlatform platform;
        LocalStore store(platform);
        ASSERT_TRUE(store.folder().usable());  // probes written before the failure is set up
        platform.store(today, "{\"old\":true}");
        c.arrange(platform);
        const bool pictureCase = std::string(c.name).find("picture") != std::string::npos;
        const AssetAnswer answer =
            pictureCase ? store.answer(request("PUT", "/local/pictures/" + kHash + ".gif", kPicture))
                        : store.answer(request("PUT", "/local/backups/auto", kDatabase));
        EXPECT_EQ(answer.status, c.status) << c.name;
        EXPECT_EQ(platform.written.at(today), "{\"old\":true}") << c.name;
        EXPECT_EQ(platform.written.count(picture), 0u) << c.name;
        for (const auto& [path, bytes] : platform.written)
            EXPECT_EQ(path.find(".tmp"), std::string::npos) << c.name << ": " << path;
    }
    // A disk full for a picture is 507 too.
    FakePlatform platform;
    LocalStore store(platform);
    ASSERT_TRUE(store.folder().usable());
    platform.diskFull = true;
    EXPECT_EQ(store.answer(request("PUT", "/local/pictures/" + kHash + ".gif", kPicture)).status, 507);
}

TEST(LocalStore, MakesItsFoldersAgainWhenTheyHaveGone) {
    FakePlatform platform;
    platform.foldersMustExist = true;
    LocalStore store(platform);
    ASSERT_TRUE(store.folder().usable());
    platform.removeFolder(kData);  // deleted by the user while the Launcher serves
    EXPECT_EQ(store.answer(request("PUT", "/local/backups/auto", "{}")).status, 201);
    EXPECT_EQ(store.answer(request("PUT", "/local/pictures/" + kHash + ".png", kPicture)).status, 201);
    EXPECT_EQ(platform.written.at(kBackups + "\\auto-2026-12-15.json"), "{}");
    EXPECT_EQ(platform.written.at(kPictures + "\\" + kHash + ".png"), kPicture);
}

// ---- The data folder ---------------------------------------------------------------------

TEST(DataFolder, DocumentsFirstThenTheLocalDataFolder) {
    const std::string local = "C:\\Users\\Rahim\\AppData\\Local\\Vantrel\\ContractorManager\\Movra Contractor";
    const struct {
        const char* name;
        std::function<void(FakePlatform&)> arrange;
        std::string folder;
        bool fallback;
    } kCases[] = {
        {"documents", [](FakePlatform&) {}, kData, false},
        {"documents unnamed", [](FakePlatform& p) { p.documents = ""; }, local, true},
        {"folder cannot be made", [](FakePlatform& p) { p.unmakeable.insert(kBackups); }, local, true},
        {"probe cannot be written",
         [](FakePlatform& p) { p.unwritable.insert(kPictures + "\\.movra-probe.tmp"); }, local, true},
        {"probe cannot be put in place",
         [](FakePlatform& p) { p.unreplaceable.insert(kBackups + "\\.movra-probe"); }, local, true},
        {"neither works",
         [&](FakePlatform& p) {
             p.unmakeable.insert(kPictures);
             p.unmakeable.insert(local + "\\Pictures");
         },
         "", true},
        {"neither is named",
         [](FakePlatform& p) {
             p.documents = "";
             p.localData = "";
         },
         "", true},
    };
    for (const auto& c : kCases) {
        FakePlatform platform;
        c.arrange(platform);
        LocalStore store(platform);
        const DataFolder& folder = store.folder();
        EXPECT_EQ(folder.path, c.folder) << c.name;
        EXPECT_EQ(folder.fallback, c.fallback) << c.name;
        if (folder.usable()) {
            EXPECT_EQ(folder.pictures, c.folder + "\\Pictures") << c.name;
            EXPECT_EQ(folder.backups, c.folder + "\\Backups") << c.name;
        }
        for (const auto& [path, bytes] : platform.written)
            EXPECT_EQ(path.find("probe"), std::string::npos) << c.name << ": probe left at " << path;

        const AssetAnswer status = store.answer(request("GET", "/local/status"));
        EXPECT_EQ(status.status, 200) << c.name;
        const std::string escaped = [&] {
            std::string e;
            for (char ch : c.folder) e += ch == '\\' ? std::string("\\\\") : std::string(1, ch);
            return e;
        }();
        EXPECT_EQ(status.body(), std::string("{\"store\":") + (folder.usable() ? "true" : "false") +
                                     ",\"folder\":\"" + escaped + "\",\"fallback\":" +
                                     (c.fallback ? "true" : "false") +
                                     ",\"pictureLimit\":26214400,\"backupLimit\":67108864,\"backupsKept\":60}")
            << c.name;
        if (!folder.usable()) {
            EXPECT_EQ(store.answer(request("PUT", "/local/backups/auto", "{}")).status, 503) << c.name;
            EXPECT_EQ(store.answer(request("GET", "/local/backups/")).status, 503) << c.name;
        }
    }
}

TEST(DataFolder, RemovesOnlyTheTemporaryFilesOfCutWrites) {
    FakePlatform platform;
    const std::vector<std::string> leftovers = {kPictures + "\\" + kHash + ".png.tmp",
                                                kBackups + "\\auto-2026-12-14.json.tmp",
                                                kBackups + "\\mine.json.tmp"};
    const std::vector<std::string> kept = {kPictures + "\\" + kHash + ".png", kPictures + "\\notes.tmp",
                                           kPictures + "\\" + kHash + ".svg.tmp", kBackups + "\\mine.tmp",
                                           kBackups + "\\auto-2026-12-14.json.tmp.bak", kData + "\\a.json.tmp"};
    for (const std::string& path : leftovers) platform.store(path, "{");
    for (const std::string& path : kept) platform.store(path, "mine");
    LocalStore store(platform);
    ASSERT_TRUE(store.folder().usable());
    for (const std::string& path : leftovers) EXPECT_EQ(platform.written.count(path), 0u) << path;
    for (const std::string& path : kept) EXPECT_EQ(platform.written.count(path), 1u) << path;
}

TEST(DataFolder, IsFoundOnceOnFirstUse) {
    FakePlatform platform;
    LocalStore store(platform);
    EXPECT_TRUE(platform.callsStarting("documents").empty());
    store.answer(request("GET", "/local/status"));
    store.answer(request("GET", "/local/status"));
    EXPECT_EQ(platform.callsStarting("documents").size(), 1u);
}

// ---- Targets and limits the session asks about ------------------------------------------------

TEST(LocalStore, TellsItsTargetsAndBodyLimits) {
    EXPECT_TRUE(isLocalTarget("/local/status"));
    EXPECT_FALSE(isLocalTarget("/local"));
    EXPECT_FALSE(isLocalTarget("/%6cocal/status"));
    EXPECT_FALSE(isLocalTarget("http://127.0.0.1:19744/local/status"));
    EXPECT_EQ(localBodyLimit("PUT", "/local/pictures/x.png"), kPictureLimit);
    EXPECT_EQ(localBodyLimit("PUT", "/local/backups/auto"), kBackupLimit);
    EXPECT_EQ(localBodyLimit("PUT", "/local/backups/auto?x"), kBackupLimit);
    EXPECT_EQ(localBodyLimit("GET", "/local/pictures/x.png"), 0u);
    EXPECT_EQ(localBodyLimit("PUT", "/local/status"), 0u);
    EXPECT_EQ(localBodyLimit("PUT", "/pictures/x.png"), 0u);
}

TEST(IsJsonObject, AcceptsObjectsOnly) {
    const struct {
        const char* text;
        bool valid;
    } kCases[] = {
        {"{}", true},
        {" \r\n{\"a\" : [1, -2.5e+3, 0, true, false, null, \"\\u00e9\\n\\\"\"], \"b\": {}}\n", true},
        {"{\"বাংলা\":\"ক\"}", true},
        {"", false},
        {"[]", false},
        {"\"x\"", false},
        {"{", false},
        {"{\"a\":1,}", false},
        {"{\"a\":01}", false},
        {"{\"a\":1.}", false},
        {"{\"a\":tru}", false},
        {"{\"a\":\"\\x\"}", false},
        {"{\"a\":\"\\u12\"}", false},
        {"{\"a\":\"tab\there\"}", false},
        {"{a:1}", false},
        {"{} x", false},
        {"{\"a\":\"unterminated}", false},
    };
    for (const auto& c : kCases) EXPECT_EQ(isJsonObject(c.text), c.valid) << c.text;
    EXPECT_FALSE(isJsonObject(std::string(100000, '[')));  // no stack exhaustion
    EXPECT_TRUE(isJsonObject("{\"a\":" + std::string(200, '[') + std::string(200, ']') + "}"));
}

// ---- Over a real temporary folder -----------------------------------------------------------

class RealDataFolder : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/movra-store.XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
        documents = root + "/Documents";
        ::mkdir(documents.c_str(), 0755);
        ::setenv("XDG_DOCUMENTS_DIR", documents.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    }
    void TearDown() override { std::system(("rm -rf '" + root + "'").c_str()); }

    std::string root;
    std::string documents;
};

TEST_F(RealDataFolder, StoresAndReadsBackUnderDocuments) {
    LocalStore store(systemPlatform());
    const std::string photo(3 * 1024 * 1024, '\x5a');
    const std::string target = "/local/pictures/" + sha256Hex(photo) + ".jpg";
    EXPECT_EQ(store.answer(request("PUT", target, photo)).status, 201);
    EXPECT_EQ(store.answer(request("GET", target)).body(), photo);
    EXPECT_EQ(store.answer(request("PUT", "/local/backups/auto", kDatabase)).status, 201);

    const std::string name = "auto-" + systemPlatform().localDate() + ".json";
    EXPECT_EQ(store.answer(request("GET", "/local/backups/" + name)).body(), kDatabase);
    const std::string list = std::string(store.answer(request("GET", "/local/backups/")).body());
    EXPECT_EQ(list.find("[{\"name\":\"" + name + "\",\"size\":" + std::to_string(kDatabase.size())), 0u) << list;

    // Only the two files, under their final names, and no probe.
    std::vector<std::string> names;
    for (const char* sub : {"", "/Pictures", "/Backups"})
        for (const FolderEntry& entry : systemPlatform().listFolder(documents + "/Movra Contractor" + sub))
            names.push_back(std::string(sub) + "/" + entry.name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"/Backups", "/Backups/" + name, "/Pictures",
                                               "/Pictures/" + sha256Hex(photo) + ".jpg"}));
}

TEST_F(RealDataFolder, FallsBackWhenTheDocumentsFolderCannotBeUsed) {
    // A file where the data folder would be: it cannot be made there.
    std::system(("touch '" + documents + "/Movra Contractor'").c_str());
    LocalStore store(systemPlatform());
    EXPECT_EQ(store.folder().path, root + "/data/Vantrel/ContractorManager/Movra Contractor");
    EXPECT_TRUE(store.folder().fallback);
    EXPECT_EQ(store.answer(request("PUT", "/local/backups/auto", "{}")).status, 201);
    struct stat info {};
    EXPECT_EQ(::stat((store.folder().backups + "/auto-" + systemPlatform().localDate() + ".json").c_str(), &info), 0);
}

}  // namespace
}  // namespace movra
