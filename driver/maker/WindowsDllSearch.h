#pragma once
// Where Windows' loader takes a maker's DLL and the DLLs it needs from, when
// it loads with the safe search order: the program's own folder, then the
// system folder; never the current directory or PATH. Windows only.
#ifdef _WIN32
#include "driver/maker/LoadFailure.h"

namespace kx::maker {

DllSearch windowsDllSearch();

} // namespace kx::maker
#endif
