#pragma once
// What a scanned or typed serial must be before a run starts on it: the
// line's pattern, matched whole, and a name every system can give a file,
// since the run's reports are named after it.
#include <string>
#include <string_view>

#include "station/SerialPattern.h"

namespace kx::station {

enum class SerialRefusal {
    None,
    Empty,        // nothing but blanks
    NotPrintable, // a control character inside, or longer than a serial may be
    NotAFileName, // / \ : * ? " < > |, a Windows device name, a trailing dot or blank
    OffPattern,   // does not match the line's serial_pattern
};

// The serial as scanned: a scanner's CR and LF, and blanks, at the ends dropped.
std::string cleanedSerial(std::string_view typed);

// Why the (cleaned) serial is refused; None when a run may start on it.
SerialRefusal serialRefusal(const std::string& serial, const SerialPattern& pattern);

} // namespace kx::station
