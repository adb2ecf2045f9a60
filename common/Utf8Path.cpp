#include "common/Utf8Path.h"

#include <string_view>

namespace kx {

std::filesystem::path utf8Path(const std::string& name)
{
#ifdef _WIN32
    // From char8_t, the path converts to the wide native form.
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
#else
    return std::filesystem::path(name); // the native form is bytes
#endif
}

std::FILE* openUtf8(const std::string& name, const char* mode)
{
#ifdef _WIN32
    const std::wstring wideMode(mode, mode + std::string_view(mode).size());
    return _wfopen(utf8Path(name).c_str(), wideMode.c_str());
#else
    return std::fopen(name.c_str(), mode);
#endif
}

} // namespace kx
