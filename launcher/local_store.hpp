// The Launcher's local store: the user's data folder and the /local/ routes
// that keep pictures, automatic backups and named backups in it. The answer function takes a
// request and gives an answer; its only I/O goes through the platform layer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/platform.hpp"
#include "launcher/asset_answer.hpp"

namespace movra {

inline constexpr std::uint64_t kPictureLimit = 25ull * 1024 * 1024;
inline constexpr std::uint64_t kBackupLimit = 64ull * 1024 * 1024;
inline constexpr int kAutoBackupsKept = 60;
// The only Host the routes answer (no DNS rebinding), and the only Origin that may write.
inline constexpr std::string_view kLocalHost = "127.0.0.1:19744";
inline constexpr std::string_view kLocalOrigin = "http://127.0.0.1:19744";
inline constexpr std::string_view kDataFolderName = "Movra Contractor";

// The folder of the user's business files, with its Pictures and Backups.
struct DataFolder {
    std::string path;  // empty when no folder could be made and written
    std::string pictures;
    std::string backups;
    std::string namedBackups;  // Backups/Named: kept until the user deletes them
    bool fallback = false;  // the documents folder could not be used
    bool usable() const { return !path.empty(); }
};

// `<Documents>/Movra Contractor` when it can be made and written, else
// `<local data>/Vantrel/ContractorManager/Movra Contractor`, else none.
DataFolder findDataFolder(Platform& platform);

struct LocalRequest {
    std::string_view method;
    std::string_view target;  // as received
    std::string_view host;    // the Host field; empty when absent
    std::string_view origin;  // the Origin field; empty when absent
    std::string_view marker;  // the X-Movra-Local field; empty when absent
    std::string_view body;
};

// True for the targets the store answers: those starting with "/local/".
bool isLocalTarget(std::string_view target);
// The largest body a request may carry: the store's limit for an upload, 0 for any other request.
std::uint64_t localBodyLimit(std::string_view method, std::string_view target);

// Strict name checks: a picture is its SHA-256 in 64 lower-case hex digits
// and one of jpg, jpeg, png, webp, gif, bmp; a backup is letters, digits, '.',
// '_' and '-' (at most 128, not first a '.' or '-') ending in ".json", not a
// Windows device name; a daily backup is auto-YYYY-MM-DD.json.
bool isPictureName(std::string_view name);
bool isBackupName(std::string_view name);
bool isDailyBackupName(std::string_view name);

// True when the text is one JSON object and nothing else.
bool isJsonObject(std::string_view text);

class LocalStore {
public:
    explicit LocalStore(Platform& platform);

    // The data folder, found on first use; temporary files that cut writes
    // left in it are removed then.
    const DataFolder& folder();

    // The refusal a request gets whatever its body holds, so that no body is
    // read for it; empty when the answer needs the body. Touches no file.
    std::optional<AssetAnswer> refusalBeforeBody(const LocalRequest& request) const;

    // The answer to a request for a /local/ target. Not for concurrent use.
    AssetAnswer answer(const LocalRequest& request);

private:
    AssetAnswer status(bool headOnly);
    AssetAnswer readPicture(std::string_view name, bool headOnly);
    AssetAnswer storePicture(std::string_view name, std::string_view body);
    AssetAnswer storeDailyBackup(std::string_view body);
    AssetAnswer listBackups(bool headOnly);
    AssetAnswer readBackup(std::string_view name, bool headOnly);
    AssetAnswer listNamedBackups(bool headOnly);
    AssetAnswer readNamedBackup(std::string_view name, bool headOnly);
    AssetAnswer storeNamedBackup(std::string_view name, std::string_view body);
    AssetAnswer deleteNamedBackup(std::string_view name);
    void keepNewestDailyBackups();

    Platform& platform_;
    std::optional<DataFolder> folder_;
};

}  // namespace movra
