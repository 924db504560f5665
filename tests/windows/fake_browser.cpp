// Stands in for msedge.exe: records its arguments, then stays open like a
// browser window until the file "release" appears beside it (or two minutes
// pass), and marks its end with "<n>.done".
#include "tests/windows/test_record.hpp"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    using namespace movra::wintest;
    const std::wstring record = recordCall(parsedArguments());
    const std::wstring release = ownFolder() + L"\\release";
    for (int waited = 0; waited < 120000; waited += 50) {
        if (GetFileAttributesW(release.c_str()) != INVALID_FILE_ATTRIBUTES) break;
        Sleep(50);
    }
    if (!record.empty()) writeWhole(record + L".done", "");
    return 0;
}
