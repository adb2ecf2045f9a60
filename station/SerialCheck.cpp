#include "station/SerialCheck.h"

#include "check/model/BoardIdentity.h"
#include "common/FileIdentity.h"

namespace kx::station {

std::string cleanedSerial(std::string_view typed)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!typed.empty() && blank(typed.front())) typed.remove_prefix(1);
    while (!typed.empty() && blank(typed.back())) typed.remove_suffix(1);
    return std::string(typed);
}

SerialRefusal serialRefusal(const std::string& serial, const SerialPattern& pattern)
{
    if (serial.empty()) return SerialRefusal::Empty;
    if (!check::printableTextError(serial, check::kIdentityMaxLength).empty()) return SerialRefusal::NotPrintable;
    if (serial.find_first_of("/\\:*?\"<>|") != std::string::npos || isWindowsDeviceName(serial) ||
        serial.back() == '.' || serial.back() == ' ')
        return SerialRefusal::NotAFileName;
    if (!pattern.matchesWhole(serial)) return SerialRefusal::OffPattern;
    return SerialRefusal::None;
}

} // namespace kx::station
