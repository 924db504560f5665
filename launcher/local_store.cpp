#include "launcher/local_store.hpp"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "common/sha256.hpp"

namespace movra {

namespace {

// ---- Names -------------------------------------------------------------------

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLowerHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f'); }
bool isHex(char c) { return isLowerHex(c) || (c >= 'A' && c <= 'F'); }
bool isLetterOrDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// CON, PRN, AUX, NUL, COM1-9, LPT1-9: devices on Windows whatever follows the first dot.
bool isDeviceName(std::string_view name) {
    std::string stem;
    for (char c : name.substr(0, name.find('.'))) stem += upper(c);
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL") return true;
    return stem.size() == 4 && (startsWith(stem, "COM") || startsWith(stem, "LPT")) && stem[3] >= '1' &&
           stem[3] <= '9';
}

struct PictureType {
    std::string_view extension;
    std::string_view type;
};

const PictureType kPictureTypes[] = {
    {"jpg", "image/jpeg"}, {"jpeg", "image/jpeg"}, {"png", "image/png"},
    {"webp", "image/webp"}, {"gif", "image/gif"},  {"bmp", "image/bmp"},
};

std::string_view pictureType(std::string_view name) {
    const std::string_view extension = name.substr(name.find('.') + 1);
    for (const PictureType& row : kPictureTypes)
        if (row.extension == extension) return row.type;
    return {};
}

// ---- Routes ------------------------------------------------------------------

enum class Route { Status, Picture, DailyBackup, BackupList, Backup, NamedList, Named, None };

struct Routed {
    Route route = Route::None;
    std::string_view name;  // of a picture or a backup
};

std::string_view pathOf(std::string_view target) { return target.substr(0, target.find('?')); }

Routed routeOf(std::string_view target) {
    const std::string_view path = pathOf(target);
    constexpr std::string_view kPictures = "/local/pictures/";
    constexpr std::string_view kBackups = "/local/backups/";
    constexpr std::string_view kNamed = "/local/named-backups/";
    if (path == "/local/status") return {Route::Status, {}};
    if (path == kNamed) return {Route::NamedList, {}};
    if (startsWith(path, kNamed)) return {Route::Named, path.substr(kNamed.size())};
    if (path == "/local/backups/auto") return {Route::DailyBackup, {}};
    if (path == kBackups) return {Route::BackupList, {}};
    if (startsWith(path, kBackups)) return {Route::Backup, path.substr(kBackups.size())};
    if (startsWith(path, kPictures)) return {Route::Picture, path.substr(kPictures.size())};
    return {};
}

std::string_view allowedMethods(Route route) {
    switch (route) {
        case Route::Status:
        case Route::BackupList:
        case Route::NamedList:
        case Route::Backup: return "GET, HEAD";
        case Route::Named: return "GET, HEAD, PUT, DELETE";
        case Route::Picture: return "GET, HEAD, PUT";
        case Route::DailyBackup: return "PUT";
        case Route::None: break;
    }
    return {};
}

bool allows(Route route, std::string_view method) {
    const std::string_view allowed = allowedMethods(route);
    std::size_t from = 0;
    while (from < allowed.size()) {
        const std::size_t comma = std::min(allowed.find(',', from), allowed.size());
        if (allowed.substr(from, comma - from) == method) return true;
        from = comma + 2;
    }
    return false;
}

// ---- JSON --------------------------------------------------------------------

std::string jsonString(std::string_view text) {
    std::string out = "\"";
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

// A recursive-descent check of RFC 8259 syntax; builds nothing.
class JsonSyntax {
public:
    explicit JsonSyntax(std::string_view text) : text_(text) {}

    bool isObject() {
        space();
        if (peek() != '{' || !value(0)) return false;
        space();
        return at_ == text_.size();
    }

private:
    static constexpr int kDepthLimit = 256;

    char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
    bool take(char c) {
        if (peek() != c || at_ >= text_.size()) return false;
        ++at_;
        return true;
    }
    void space() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' ||
                                      text_[at_] == '\r'))
            ++at_;
    }
    bool word(std::string_view w) {
        if (text_.substr(at_, w.size()) != w) return false;
        at_ += w.size();
        return true;
    }
    bool digits() {
        const std::size_t from = at_;
        while (isDigit(peek()) && at_ < text_.size()) ++at_;
        return at_ > from;
    }
    bool number() {
        take('-');
        if (!take('0') && !digits()) return false;
        if (take('.') && !digits()) return false;
        if (peek() == 'e' || peek() == 'E') {
            ++at_;
            if (!take('+')) take('-');
            if (!digits()) return false;
        }
        return true;
    }
    bool string() {
        if (!take('"')) return false;
        while (at_ < text_.size()) {
            const auto c = static_cast<unsigned char>(text_[at_++]);
            if (c == '"') return true;
            if (c < 0x20) return false;
            if (c != '\\') continue;
            const char escape = peek();
            ++at_;
            if (escape == 'u') {
                for (int i = 0; i < 4; ++i, ++at_)
                    if (at_ >= text_.size() || !isHex(text_[at_])) return false;
            } else if (std::string_view("\"\\/bfnrt").find(escape) == std::string_view::npos || escape == '\0') {
                return false;
            }
        }
        return false;
    }
    bool members(int depth, char close, bool named) {
        space();
        if (take(close)) return true;
        while (true) {
            space();
            if (named) {
                if (!string()) return false;
                space();
                if (!take(':')) return false;
                space();
            }
            if (!value(depth + 1)) return false;
            space();
            if (take(close)) return true;
            if (!take(',')) return false;
        }
    }
    bool value(int depth) {
        if (depth > kDepthLimit) return false;
        switch (peek()) {
            case '{': ++at_; return members(depth, '}', true);
            case '[': ++at_; return members(depth, ']', false);
            case '"': return string();
            case 't': return word("true");
            case 'f': return word("false");
            case 'n': return word("null");
            default: return number();
        }
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

// "YYYY-MM-DDTHH:MM:SSZ" from seconds since 1970-01-01 UTC.
std::string isoTime(std::int64_t seconds) {
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    // Civil date from days since 1970-01-01 (proleptic Gregorian calendar).
    const std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    char text[128];
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lldZ", static_cast<long long>(year),
                  static_cast<long long>(month), static_cast<long long>(day), static_cast<long long>(rest / 3600),
                  static_cast<long long>(rest / 60 % 60), static_cast<long long>(rest % 60));
    return text;
}

// ---- Answers -----------------------------------------------------------------

void addHeader(AssetAnswer& answer, std::string name, std::string value) {
    answer.headers.push_back({std::move(name), std::move(value)});
}

// Whatever the store sends is never sniffed, run or framed.
void addGuards(AssetAnswer& answer) {
    addHeader(answer, "X-Content-Type-Options", "nosniff");
    addHeader(answer, "Content-Security-Policy", "default-src 'none'; sandbox");
}

AssetAnswer refusal(int status, bool headOnly) {
    AssetAnswer answer = errorAnswer(status, headOnly);
    addHeader(answer, "Cache-Control", "no-store");
    return answer;
}

AssetAnswer bytesAnswer(int status, std::string_view type, std::string bytes, bool headOnly,
                        std::string_view caching) {
    AssetAnswer answer;
    answer.status = status;
    addHeader(answer, "Content-Type", std::string(type));
    addHeader(answer, "Content-Length", std::to_string(bytes.size()));
    addHeader(answer, "Cache-Control", std::string(caching));
    addGuards(answer);
    if (!headOnly) answer.made = std::move(bytes);
    return answer;
}

AssetAnswer jsonAnswer(int status, std::string json, bool headOnly = false) {
    return bytesAnswer(status, "application/json; charset=utf-8", std::move(json), headOnly, "no-store");
}

int writeFailureStatus(FileResult result) { return result == FileResult::DiskFull ? 507 : 500; }

// Writes a file into one of the data folder's folders, making that folder
// again when it has gone (moved or deleted by the user while serving).
FileResult writeInto(Platform& platform, const std::string& folder, const std::string& path, std::string_view bytes) {
    FileResult result = writeFileAtomically(platform, path, bytes);
    if (result == FileResult::NotFound && platform.makeFolders(folder))
        result = writeFileAtomically(platform, path, bytes);
    return result;
}

// Makes the folder with its two folders and writes a probe file in each.
bool prepareDataFolder(Platform& platform, DataFolder& folder) {
    for (const std::string* sub : {&folder.pictures, &folder.backups}) {
        if (!platform.makeFolders(*sub)) return false;
        const std::string probe = platform.joinPath({*sub, ".movra-probe"});
        const bool written = writeFileAtomically(platform, probe, "probe") == FileResult::Ok;
        platform.removeFile(probe);
        if (!written) return false;
    }
    return true;
}

// Removes what a write cut short (a crash, a power cut) left: "<name>.tmp"
// beside a name the store writes, and nothing else.
void removeLeftovers(Platform& platform, const std::string& folder, bool (*isStoredName)(std::string_view)) {
    constexpr std::string_view kTemporary = ".tmp";
    for (const FolderEntry& entry : platform.listFolder(folder)) {
        const std::string_view name = entry.name;
        if (entry.isFolder || name.size() <= kTemporary.size() ||
            name.substr(name.size() - kTemporary.size()) != kTemporary)
            continue;
        if (isStoredName(name.substr(0, name.size() - kTemporary.size())))
            platform.removeFile(platform.joinPath({folder, entry.name}));
    }
}

// The backups of `folder` (files with a backup's name), newest first.
AssetAnswer backupList(Platform& platform, const std::string& folder, bool headOnly) {
    std::vector<FolderEntry> backups;
    for (FolderEntry& entry : platform.listFolder(folder)) {
        if (!entry.isFolder && isBackupName(entry.name)) backups.push_back(std::move(entry));
    }
    std::sort(backups.begin(), backups.end(), [](const FolderEntry& a, const FolderEntry& b) {
        return a.modified != b.modified ? a.modified > b.modified : a.name > b.name;
    });
    std::string json = "[";
    for (const FolderEntry& entry : backups) {
        if (json.size() > 1) json += ',';
        json += "{\"name\":" + jsonString(entry.name) + ",\"size\":" + std::to_string(entry.size) +
                ",\"modified\":" + jsonString(isoTime(entry.modified)) + "}";
    }
    return jsonAnswer(200, json + "]", headOnly);
}

// The backup file `name` of `folder`.
AssetAnswer backupFile(Platform& platform, const std::string& folder, std::string_view name, bool headOnly) {
    std::string bytes;
    const FileResult read = platform.readFile(platform.joinPath({folder, std::string(name)}), bytes);
    if (read == FileResult::NotFound) return refusal(404, headOnly);
    if (read != FileResult::Ok) return refusal(500, headOnly);
    return jsonAnswer(200, std::move(bytes), headOnly);
}
}  // namespace

// ---- Public surface ------------------------------------------------------------

DataFolder findDataFolder(Platform& platform) {
    const std::string documents = platform.documentsFolder();
    const std::string local = platform.localDataFolder();
    const std::string bases[] = {
        documents.empty() ? std::string() : platform.joinPath({documents, std::string(kDataFolderName)}),
        local.empty() ? std::string()
                      : platform.joinPath({local, "Vantrel", "ContractorManager", std::string(kDataFolderName)}),
    };
    for (int i = 0; i < 2; ++i) {
        if (bases[i].empty()) continue;
        const std::string backups = platform.joinPath({bases[i], "Backups"});
        DataFolder folder{bases[i], platform.joinPath({bases[i], "Pictures"}), backups,
                          platform.joinPath({backups, "Named"}), i > 0};
        if (prepareDataFolder(platform, folder)) return folder;
    }
    DataFolder none;
    none.fallback = true;
    return none;
}

bool isLocalTarget(std::string_view target) { return startsWith(target, "/local/"); }

std::uint64_t localBodyLimit(std::string_view method, std::string_view target) {
    if (method != "PUT" || !isLocalTarget(target)) return 0;
    const Routed routed = routeOf(target);
    if (routed.route == Route::Picture) return kPictureLimit;
    if (routed.route == Route::DailyBackup || routed.route == Route::Named) return kBackupLimit;
    return 0;
}

bool isPictureName(std::string_view name) {
    if (name.size() < 66 || name[64] != '.') return false;
    for (char c : name.substr(0, 64))
        if (!isLowerHex(c)) return false;
    return !pictureType(name).empty();
}

bool isBackupName(std::string_view name) {
    constexpr std::string_view kJson = ".json";
    if (name.size() <= kJson.size() || name.size() > 128 || name.substr(name.size() - kJson.size()) != kJson)
        return false;
    if (!isLetterOrDigit(name[0])) return false;
    for (char c : name)
        if (!isLetterOrDigit(c) && c != '.' && c != '_' && c != '-') return false;
    return !isDeviceName(name);
}

bool isDailyBackupName(std::string_view name) {
    // auto-YYYY-MM-DD.json
    constexpr std::string_view kShape = "auto-dddd-dd-dd.json";
    if (name.size() != kShape.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (kShape[i] == 'd' ? !isDigit(name[i]) : name[i] != kShape[i]) return false;
    }
    return true;
}

bool isJsonObject(std::string_view text) { return JsonSyntax(text).isObject(); }

LocalStore::LocalStore(Platform& platform) : platform_(platform) {}

const DataFolder& LocalStore::folder() {
    if (!folder_) {
        folder_ = findDataFolder(platform_);
        if (folder_->usable()) {
            removeLeftovers(platform_, folder_->pictures, isPictureName);
            removeLeftovers(platform_, folder_->backups, isBackupName);
            removeLeftovers(platform_, folder_->namedBackups, isBackupName);
        }
    }
    return *folder_;
}

std::optional<AssetAnswer> LocalStore::refusalBeforeBody(const LocalRequest& request) const {
    const bool headOnly = request.method == "HEAD";
    if (request.host != kLocalHost) return refusal(403, headOnly);
    const Routed routed = routeOf(request.target);
    if (routed.route == Route::None) return refusal(404, headOnly);
    if (!allows(routed.route, request.method)) {
        AssetAnswer answer = refusal(405, headOnly);
        addHeader(answer, "Allow", std::string(allowedMethods(routed.route)));
        return answer;
    }
    const bool write = request.method == "PUT" || request.method == "DELETE";
    if (write && (request.origin != kLocalOrigin || request.marker != "1")) return refusal(403, headOnly);
    if (routed.route == Route::Picture && !isPictureName(routed.name)) return refusal(write ? 400 : 404, headOnly);
    if (routed.route == Route::Backup && !isBackupName(routed.name)) return refusal(404, headOnly);
    if (routed.route == Route::Named && !isBackupName(routed.name))
        return refusal(request.method == "PUT" ? 400 : 404, headOnly);
    if (request.body.size() > localBodyLimit(request.method, request.target) && write)
        return refusal(413, headOnly);
    return std::nullopt;
}

AssetAnswer LocalStore::answer(const LocalRequest& request) {
    if (std::optional<AssetAnswer> refused = refusalBeforeBody(request)) return std::move(*refused);
    const bool headOnly = request.method == "HEAD";
    const Routed routed = routeOf(request.target);
    if (routed.route == Route::Status) return status(headOnly);
    if (!folder().usable()) return refusal(503, headOnly);
    switch (routed.route) {
        case Route::Picture:
            return request.method == "PUT" ? storePicture(routed.name, request.body)
                                           : readPicture(routed.name, headOnly);
        case Route::DailyBackup: return storeDailyBackup(request.body);
        case Route::BackupList: return listBackups(headOnly);
        case Route::Backup: return readBackup(routed.name, headOnly);
        case Route::NamedList: return listNamedBackups(headOnly);
        case Route::Named:
            if (request.method == "PUT") return storeNamedBackup(routed.name, request.body);
            if (request.method == "DELETE") return deleteNamedBackup(routed.name);
            return readNamedBackup(routed.name, headOnly);
        default: return refusal(404, headOnly);
    }
}

AssetAnswer LocalStore::status(bool headOnly) {
    const DataFolder& data = folder();
    std::string json = "{\"store\":";
    json += data.usable() ? "true" : "false";
    json += ",\"folder\":" + jsonString(data.path);
    json += ",\"fallback\":";
    json += data.fallback ? "true" : "false";
    json += ",\"pictureLimit\":" + std::to_string(kPictureLimit);
    json += ",\"backupLimit\":" + std::to_string(kBackupLimit);
    json += ",\"backupsKept\":" + std::to_string(kAutoBackupsKept) + "}";
    return jsonAnswer(200, std::move(json), headOnly);
}

AssetAnswer LocalStore::readPicture(std::string_view name, bool headOnly) {
    std::string bytes;
    const FileResult read = platform_.readFile(platform_.joinPath({folder().pictures, std::string(name)}), bytes);
    if (read == FileResult::NotFound) return refusal(404, headOnly);
    if (read != FileResult::Ok) return refusal(500, headOnly);
    return bytesAnswer(200, pictureType(name), std::move(bytes), headOnly, "public, max-age=31536000, immutable");
}

AssetAnswer LocalStore::storePicture(std::string_view name, std::string_view body) {
    if (sha256Hex(body) != name.substr(0, 64)) return refusal(400, false);
    const std::string path = platform_.joinPath({folder().pictures, std::string(name)});
    const std::string reply = "{\"path\":" + jsonString("/local/pictures/" + std::string(name)) +
                              ",\"size\":" + std::to_string(body.size()) + "}";
    if (platform_.pathExists(path)) return jsonAnswer(200, reply);  // the name is the content
    const FileResult written = writeInto(platform_, folder().pictures, path, body);
    if (written != FileResult::Ok) return refusal(writeFailureStatus(written), false);
    return jsonAnswer(201, reply);
}

AssetAnswer LocalStore::storeDailyBackup(std::string_view body) {
    if (!isJsonObject(body)) return refusal(400, false);
    const std::string name = "auto-" + platform_.localDate() + ".json";
    if (!isDailyBackupName(name)) return refusal(500, false);
    const std::string path = platform_.joinPath({folder().backups, name});
    const bool existed = platform_.pathExists(path);
    const FileResult written = writeInto(platform_, folder().backups, path, body);
    if (written != FileResult::Ok) return refusal(writeFailureStatus(written), false);
    keepNewestDailyBackups();
    return jsonAnswer(existed ? 200 : 201,
                      "{\"name\":" + jsonString(name) + ",\"size\":" + std::to_string(body.size()) + "}");
}

void LocalStore::keepNewestDailyBackups() {
    std::vector<std::string> daily;
    for (const FolderEntry& entry : platform_.listFolder(folder().backups)) {
        if (!entry.isFolder && isDailyBackupName(entry.name)) daily.push_back(entry.name);
    }
    if (daily.size() <= static_cast<std::size_t>(kAutoBackupsKept)) return;
    std::sort(daily.begin(), daily.end(), std::greater<>());  // the date in the name: newest first
    for (std::size_t i = kAutoBackupsKept; i < daily.size(); ++i)
        platform_.removeFile(platform_.joinPath({folder().backups, daily[i]}));
}

AssetAnswer LocalStore::listBackups(bool headOnly) { return backupList(platform_, folder().backups, headOnly); }

AssetAnswer LocalStore::readBackup(std::string_view name, bool headOnly) {
    return backupFile(platform_, folder().backups, name, headOnly);
}

AssetAnswer LocalStore::listNamedBackups(bool headOnly) {
    return backupList(platform_, folder().namedBackups, headOnly);
}

AssetAnswer LocalStore::readNamedBackup(std::string_view name, bool headOnly) {
    return backupFile(platform_, folder().namedBackups, name, headOnly);
}

AssetAnswer LocalStore::storeNamedBackup(std::string_view name, std::string_view body) {
    if (!isJsonObject(body)) return refusal(400, false);
    const std::string path = platform_.joinPath({folder().namedBackups, std::string(name)});
    const bool existed = platform_.pathExists(path);
    const FileResult written = writeInto(platform_, folder().namedBackups, path, body);
    if (written != FileResult::Ok) return refusal(writeFailureStatus(written), false);
    return jsonAnswer(existed ? 200 : 201,
                      "{\"name\":" + jsonString(name) + ",\"size\":" + std::to_string(body.size()) + "}");
}

AssetAnswer LocalStore::deleteNamedBackup(std::string_view name) {
    const std::string path = platform_.joinPath({folder().namedBackups, std::string(name)});
    if (!platform_.pathExists(path)) return refusal(404, false);
    if (!platform_.removeFile(path)) return refusal(500, false);
    return jsonAnswer(200, "{\"name\":" + jsonString(name) + ",\"deleted\":true}");
}

}  // namespace movra
