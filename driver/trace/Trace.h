#pragma once
// The I/O trace: one line per call across the driver interface, e.g.
//   0.214 PortKit.DLL inportb port=E007 -> 00A5
// Each line is flushed as it is written, so the trace survives a crash.
#include <cstdint>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "driver/Clock.h"

namespace kx {

class TraceLog {
public:
    // Lines go to out; times are seconds on clock since this log was made.
    TraceLog(std::ostream& out, const Clock& clock);

    // Appends to the file at path (UTF-8); nullptr (and *error set) when it cannot be opened.
    static std::unique_ptr<TraceLog> openFile(const std::string& path, const Clock& clock,
                                              std::string* error);

    // args: " name=value" pairs, each with its leading blank; result: without "-> ".
    void call(std::string_view library, std::string_view function, std::string_view args,
              std::string_view result = {});

    // A free-form event of a library, such as a failure to load it.
    void event(std::string_view library, std::string_view text);

    static std::string hex4(int16_t value);                     // "E007"
    static std::string arg(std::string_view name, std::string_view value); // " name=value"

private:
    void line(const std::string& text);

    std::unique_ptr<std::ofstream> file_;
    std::ostream& out_;
    const Clock& clock_;
    double origin_;
};

} // namespace kx
