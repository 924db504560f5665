// Reads a program's version details and icons the way Windows shows them
// (Explorer's file properties and icon), for run.sh to compare.
//
//   movra-test-version PROGRAM OUTPUT
//
// OUTPUT gets one line a value, in UTF-8:
//   fixed <TAB> file version <TAB> product version   (from VS_FIXEDFILEINFO, "a.b.c.d")
//   <name> <TAB> <text>                               (each string of the US English table)
//   icons <TAB> <count of icon groups ExtractIconEx finds>
// Exit status 1 when the program has no version resource.
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "tests/windows/test_record.hpp"

namespace {

using movra::wintest::utf8;

std::string dotted(DWORD high, DWORD low) {
    return std::to_string(HIWORD(high)) + "." + std::to_string(LOWORD(high)) + "." + std::to_string(HIWORD(low)) +
           "." + std::to_string(LOWORD(low));
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    using namespace movra::wintest;
    const std::vector<std::wstring> args = parsedArguments();
    if (args.size() != 3) return 2;
    const std::wstring& program = args[1];
    std::string report;
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(program.c_str(), &ignored);
    std::vector<unsigned char> block(size);
    const bool read = size > 0 && GetFileVersionInfoW(program.c_str(), 0, size, block.data());
    if (read) {
        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT length = 0;
        if (VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) && fixed != nullptr) {
            report += "fixed\t" + dotted(fixed->dwFileVersionMS, fixed->dwFileVersionLS) + "\t" +
                      dotted(fixed->dwProductVersionMS, fixed->dwProductVersionLS) + "\n";
        }
        for (const wchar_t* name : {L"CompanyName", L"FileDescription", L"FileVersion", L"InternalName",
                                    L"OriginalFilename", L"ProductName", L"ProductVersion"}) {
            wchar_t* text = nullptr;
            const std::wstring query = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
            if (VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void**>(&text), &length) && text) {
                report += utf8(name) + "\t" + utf8(text) + "\n";
            }
        }
    }
    report += "icons\t" + std::to_string(ExtractIconExW(program.c_str(), -1, nullptr, nullptr, 0)) + "\n";
    writeWhole(args[2], report);
    return read ? 0 : 1;
}
