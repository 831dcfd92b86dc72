// Until the shell makes drop handles, a drop makes none and is lost.
#include "user/window_internal.h"

HANDLE win16::user::MakeDropHandle(HWND, int, int, const std::vector<std::string>&) {
    return 0;
}
