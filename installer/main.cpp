// The Installer: places the carried Launcher for the current user, makes its
// shortcuts and starts it. No window, no arguments, no output, exit status 0.
#include "common/carried_tree.hpp"
#include "common/platform.hpp"
#include "installer/install_steps.hpp"

#ifdef _WIN32
#include <windows.h>
#endif

namespace movra {
const CarriedTree& carriedPayload();
}  // namespace movra

#ifdef _WIN32
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    movra::runInstaller(movra::systemPlatform(), movra::carriedPayload());
    return 0;
}
#else
int main() {
    movra::runInstaller(movra::systemPlatform(), movra::carriedPayload());
    return 0;
}
#endif
