// How the Windows test programs record the way they were started, for run.sh to read.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

namespace movra::wintest {

inline std::string utf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string result(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size, nullptr,
                        nullptr);
    return result;
}

// The command line as the C runtime and CommandLineToArgvW split it.
inline std::vector<std::wstring> parsedArguments() {
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::wstring> args;
    for (int i = 0; i < count && argv != nullptr; ++i) args.emplace_back(argv[i]);
    if (argv != nullptr) LocalFree(argv);
    return args;
}

// The folder that holds this program, without a trailing separator.
inline std::wstring ownFolder() {
    std::wstring path(32768, L'\0');
    const DWORD size = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    path.resize(size);
    return path.substr(0, path.find_last_of(L'\\'));
}

inline bool writeWhole(const std::wstring& path, const std::string& bytes) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD wrote = 0;
    const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr) &&
                    wrote == bytes.size();
    CloseHandle(file);
    return ok;
}

// Records one call in the folder "calls" beside the program: claims the next
// number n, then makes "<n>.args" appear whole, holding every argument after
// the program name in UTF-8, each ended by a NUL. Returns the path of the
// record without its extension, or an empty text.
inline std::wstring recordCall(const std::vector<std::wstring>& args) {
    const std::wstring folder = ownFolder() + L"\\calls";
    CreateDirectoryW(folder.c_str(), nullptr);
    for (int n = 1; n < 10000; ++n) {
        const std::wstring stem = folder + L"\\" + std::to_wstring(n);
        const HANDLE claim = CreateFileW((stem + L".claim").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0,
                                         nullptr);
        if (claim == INVALID_HANDLE_VALUE) {
            if (GetLastError() == ERROR_FILE_EXISTS) continue;
            return {};
        }
        CloseHandle(claim);
        std::string bytes;
        for (std::size_t i = 1; i < args.size(); ++i) bytes += utf8(args[i]) + '\0';
        if (!writeWhole(stem + L".part", bytes)) return {};
        MoveFileExW((stem + L".part").c_str(), (stem + L".args").c_str(), MOVEFILE_REPLACE_EXISTING);
        return stem;
    }
    return {};
}

}  // namespace movra::wintest
