// The platform layer over Win32: UTF-8 inside, UTF-16 at every call, wide APIs only.
#include "common/platform.hpp"

#include <cstdio>

#include <winsock2.h>
#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include "common/command_line.hpp"

namespace movra {
namespace {

std::wstring wide(const std::string& text) {
    if (text.empty()) return {};
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size);
    return result;
}

std::string narrow(const std::wstring& text) {
    if (text.empty()) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string result(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size, nullptr,
                        nullptr);
    return result;
}

bool isFolder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool isAbsoluteFolder(const std::wstring& folder) {
    const bool drive = folder.size() >= 3 && folder[1] == L':' && (folder[2] == L'\\' || folder[2] == L'/');
    return drive || folder.rfind(L"\\\\", 0) == 0;
}

// The program's full path: as given when it holds a path, else the first file
// of that name (".exe" added when it has no extension) in an absolute folder
// of PATH. Unlike CreateProcess's own search, the program's own folder and the
// working folder are never looked in, so nothing placed beside a program (a
// setup program in a Downloads folder) is started in place of a system one.
std::wstring resolveProgram(const std::wstring& program) {
    if (program.empty() || program.find_first_of(L"\\/:") != std::wstring::npos) return program;
    const std::wstring name = program.find(L'.') == std::wstring::npos ? program + L".exe" : program;
    const DWORD size = GetEnvironmentVariableW(L"PATH", nullptr, 0);
    std::wstring entries(size, L'\0');
    entries.resize(size > 0 ? GetEnvironmentVariableW(L"PATH", entries.data(), size) : 0);
    std::size_t from = 0;
    while (from <= entries.size()) {
        std::size_t to = entries.find(L';', from);
        if (to == std::wstring::npos) to = entries.size();
        std::wstring folder = entries.substr(from, to - from);
        if (folder.size() >= 2 && folder.front() == L'"' && folder.back() == L'"') {
            folder = folder.substr(1, folder.size() - 2);
        }
        if (isAbsoluteFolder(folder)) {
            if (folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
            const std::wstring candidate = folder + name;
            const DWORD attributes = GetFileAttributesW(candidate.c_str());
            if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return candidate;
        }
        from = to + 1;
    }
    return {};
}

// A handle on the null device that the child may inherit.
HANDLE openNullDevice() {
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    return CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       OPEN_EXISTING, 0, nullptr);
}

FileResult failure(DWORD error) {
    if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) return FileResult::DiskFull;
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return FileResult::NotFound;
    return FileResult::Failed;
}

// A known folder's path (it follows a redirected folder); empty when the system names none.
std::string knownFolder(REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    std::string result;
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_CREATE, nullptr, &path)) && path != nullptr)
        result = narrow(path);
    CoTaskMemFree(path);
    return result;
}

// 100-nanosecond intervals since 1601 to seconds since 1970.
std::int64_t unixSeconds(FILETIME time) {
    const std::uint64_t ticks = (std::uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    return static_cast<std::int64_t>(ticks / 10000000ull) - 11644473600ll;
}

class Win32Platform final : public Platform {
public:
    std::string env(const std::string& name) override {
        const std::wstring key = wide(name);
        DWORD size = GetEnvironmentVariableW(key.c_str(), nullptr, 0);
        if (size == 0) return {};
        std::wstring value(size, L'\0');
        size = GetEnvironmentVariableW(key.c_str(), value.data(), size);
        value.resize(size);
        return narrow(value);
    }

    std::string tempFolder() override {
        wchar_t buffer[MAX_PATH + 2];
        const DWORD size = GetTempPathW(MAX_PATH + 1, buffer);
        std::wstring folder(buffer, size);
        while (folder.size() > 3 && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
        return narrow(folder);
    }

    std::string joinPath(const std::vector<std::string>& pieces) override {
        std::vector<std::string> native = pieces;
        for (std::string& piece : native) {
            for (char& c : piece) {
                if (c == '/') c = '\\';
            }
        }
        return joinPieces('\\', native);
    }

    bool makeFolders(const std::string& path) override {
        const std::wstring target = wide(path);
        if (target.empty()) return false;
        for (std::size_t at = target.find(L'\\', 1); at != std::wstring::npos; at = target.find(L'\\', at + 1)) {
            const std::wstring parent = target.substr(0, at);
            if (!parent.empty() && parent.back() != L':') CreateDirectoryW(parent.c_str(), nullptr);
        }
        CreateDirectoryW(target.c_str(), nullptr);
        return isFolder(target);
    }

    bool writeFile(const std::string& path, std::string_view bytes) override {
        const HANDLE file = CreateFileW(wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        bool ok = true;
        std::size_t done = 0;
        while (ok && done < bytes.size()) {
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
            DWORD wrote = 0;
            ok = WriteFile(file, bytes.data() + done, chunk, &wrote, nullptr) && wrote > 0;
            done += wrote;
        }
        return CloseHandle(file) && ok;
    }

    bool pathExists(const std::string& path) override {
        return GetFileAttributesW(wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
    }

    std::string documentsFolder() override { return knownFolder(FOLDERID_Documents); }

    std::string localDataFolder() override {
        const std::string local = env("LOCALAPPDATA");
        return local.empty() ? knownFolder(FOLDERID_LocalAppData) : local;
    }

    FileResult writeFileSynced(const std::string& path, std::string_view bytes) override {
        const HANDLE file = CreateFileW(wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return failure(GetLastError());
        DWORD error = 0;
        std::size_t done = 0;
        while (error == 0 && done < bytes.size()) {
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 24));
            DWORD wrote = 0;
            if (!WriteFile(file, bytes.data() + done, chunk, &wrote, nullptr)) error = GetLastError();
            else if (wrote == 0) error = ERROR_WRITE_FAULT;
            done += wrote;
        }
        if (error == 0 && !FlushFileBuffers(file)) error = GetLastError();
        if (!CloseHandle(file) && error == 0) error = GetLastError();
        return error == 0 ? FileResult::Ok : failure(error);
    }

    FileResult replaceFile(const std::string& from, const std::string& to) override {
        if (MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return FileResult::Ok;
        return failure(GetLastError());
    }

    FileResult readFile(const std::string& path, std::string& bytes) override {
        bytes.clear();
        const HANDLE file = CreateFileW(wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return failure(GetLastError());
        LARGE_INTEGER size{};
        DWORD error = 0;
        if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &size)) error = ERROR_INVALID_FUNCTION;
        if (error == 0) bytes.reserve(static_cast<std::size_t>(size.QuadPart));
        char chunk[65536];
        while (error == 0) {
            DWORD got = 0;
            if (!ReadFile(file, chunk, sizeof chunk, &got, nullptr)) error = GetLastError();
            if (got == 0) break;
            bytes.append(chunk, got);
        }
        CloseHandle(file);
        return error == 0 ? FileResult::Ok : failure(error);
    }

    std::vector<FolderEntry> listFolder(const std::string& path) override {
        std::vector<FolderEntry> entries;
        WIN32_FIND_DATAW found{};
        const HANDLE search = FindFirstFileW((wide(path) + L"\\*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return entries;
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") continue;
            FolderEntry entry;
            entry.name = narrow(name);
            entry.isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            entry.size = entry.isFolder ? 0 : (std::uint64_t(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
            entry.modified = unixSeconds(found.ftLastWriteTime);
            entries.push_back(entry);
        } while (FindNextFileW(search, &found));
        FindClose(search);
        return entries;
    }

    bool removeFile(const std::string& path) override {
        if (DeleteFileW(wide(path).c_str())) return true;
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    }

    std::string localDate() override {
        SYSTEMTIME now{};
        GetLocalTime(&now);
        char text[16];
        snprintf(text, sizeof text, "%04u-%02u-%02u", now.wYear, now.wMonth, now.wDay);
        return text;
    }

    Process start(const std::string& program, const std::vector<std::string>& args) override {
        const std::wstring resolved = resolveProgram(wide(program));
        if (resolved.empty()) return {};
        std::wstring commandLine = wide(windowsCommandLine(program, args));
        const HANDLE nullDevice = openNullDevice();

        // Only the null device is inherited: no socket of ours passes to the child.
        STARTUPINFOEXW startup{};
        startup.StartupInfo.cb = sizeof(startup);
        startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
        startup.StartupInfo.hStdInput = nullDevice;
        startup.StartupInfo.hStdOutput = nullDevice;
        startup.StartupInfo.hStdError = nullDevice;
        SIZE_T listSize = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &listSize);
        std::string listBytes(listSize, '\0');
        auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(listBytes.data());
        HANDLE inherited[] = {nullDevice};
        const bool listed = nullDevice != INVALID_HANDLE_VALUE &&
                            InitializeProcThreadAttributeList(list, 1, 0, &listSize) &&
                            UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                                      sizeof(inherited), nullptr, nullptr);
        if (listed) startup.lpAttributeList = list;

        PROCESS_INFORMATION info{};
        const BOOL created =
            CreateProcessW(resolved.c_str(), commandLine.data(), nullptr, nullptr, listed ? TRUE : FALSE,
                           listed ? EXTENDED_STARTUPINFO_PRESENT : 0, nullptr, nullptr,
                           &startup.StartupInfo, &info);
        if (listed) DeleteProcThreadAttributeList(list);
        if (nullDevice != INVALID_HANDLE_VALUE) CloseHandle(nullDevice);
        if (!created) return {};
        CloseHandle(info.hThread);
        return {true, reinterpret_cast<std::intptr_t>(info.hProcess)};
    }

    void wait(Process& process) override {
        if (!process.started) return;
        const HANDLE handle = reinterpret_cast<HANDLE>(process.handle);
        WaitForSingleObject(handle, INFINITE);
        CloseHandle(handle);
        process.started = false;
    }

    void sleepMs(int milliseconds) override { Sleep(static_cast<DWORD>(milliseconds)); }

    bool removeEmptyFolder(const std::string& path) override {
        return RemoveDirectoryW(wide(path).c_str()) != 0;
    }

    bool copyFile(const std::string& from, const std::string& to) override {
        return CopyFileW(wide(from).c_str(), wide(to).c_str(), FALSE) != 0;
    }

    bool setUserRegistryValues(const std::string& key, const std::vector<RegistryValue>& values) override {
        HKEY opened = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, wide(key).c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &opened,
                            nullptr) != ERROR_SUCCESS) {
            return false;
        }
        bool ok = true;
        for (const RegistryValue& value : values) {
            const std::wstring name = wide(value.name);
            LONG result;
            if (value.isNumber) {
                const DWORD number = value.number;
                result = RegSetValueExW(opened, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                                        sizeof(number));
            } else {
                const std::wstring text = wide(value.text);
                result = RegSetValueExW(opened, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                        static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
            }
            ok = ok && result == ERROR_SUCCESS;
        }
        RegCloseKey(opened);
        return ok;
    }

    bool removeUserRegistryKey(const std::string& key) override {
        // Given a subkey, RegDeleteTreeW removes that key itself along with everything below it.
        const LONG result = RegDeleteTreeW(HKEY_CURRENT_USER, wide(key).c_str());
        return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
    }

    bool loopbackPortAnswers(unsigned short port) override {
        static const bool started = [] {
            WSADATA data;
            return WSAStartup(MAKEWORD(2, 2), &data) == 0;
        }();
        if (!started) return false;
        const SOCKET probe = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        if (probe == INVALID_SOCKET) return false;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool answered = connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
        closesocket(probe);
        return answered;
    }

    std::string ownExecutable() override {
        std::wstring path(32768, L'\0');
        path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
        return narrow(path);
    }

    long ownProcessId() override { return static_cast<long>(GetCurrentProcessId()); }

    Process processById(long id) override {
        const HANDLE handle = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(id));
        if (handle == nullptr) return {};
        return {true, reinterpret_cast<std::intptr_t>(handle)};
    }

    void showMessage(const std::string& title, const std::string& text) override {
        MessageBoxW(nullptr, wide(text).c_str(), wide(title).c_str(), MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND);
    }
};

}  // namespace

Platform& systemPlatform() {
    static Win32Platform platform;
    return platform;
}

}  // namespace movra
