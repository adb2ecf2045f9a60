#pragma once
// The I/O trace: one line per call across the driver interface, e.g.
//   0.214 PortKit.DLL inportb port=E007 -> 00A5
// an event line for what a library did outside a call's result, e.g.
//   0.214 PortKit.DLL cannot load /opt/kx/libPortKit.so (...), inportb not called
// and, at the start of each run, a header line that tells appended runs apart:
//   # kx4160-check 1.0.0 backend=sim start=2026-12-22T17:43:10Z
// Each line is written whole as it comes, so the trace survives a crash. A
// trace file is locked for as long as it is open: one program at a time.
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "common/Sentence.h"
#include "driver/Clock.h"

namespace kx {

class LineFile;

class TraceLog {
public:
    // Lines go to out; times are seconds on clock since this log was made.
    TraceLog(std::ostream& out, const Clock& clock);
    ~TraceLog();

    // Appends to the file at path (UTF-8); nullptr (and *error set) when it
    // cannot be opened, is no regular file, or another program traces into it.
    static std::unique_ptr<TraceLog> openFile(const std::string& path, const Clock& clock,
                                              Sentence* error);

    // Whether `path` names the file of a trace this process has open: no
    // other file of the program may be written there.
    static bool isOpenTraceFile(const std::string& path);

    // args: " name=value" pairs, each with its leading blank; result: without "-> ".
    void call(std::string_view library, std::string_view function, std::string_view args,
              std::string_view result = {});

    // A free-form event of a library, such as a failure to load it.
    void event(std::string_view library, std::string_view text);

    // The run's first line: program, version, backend and the wall-clock
    // time of the start in UTC.
    void header(std::string_view program, std::string_view version, std::string_view backend);

    // Told once, with a message for the user, when a line cannot be written
    // (a full disk, a file gone); later lines are dropped.
    void onWriteError(std::function<void(const Sentence& text)> tell) { tellWriteError_ = std::move(tell); }
    bool failed() const { return failed_; }

    static std::string hex4(int16_t value);                     // "E007"
    static std::string arg(std::string_view name, std::string_view value); // " name=value"

private:
    TraceLog(std::unique_ptr<LineFile> file, const Clock& clock);
    void line(const std::string& text);
    void write(const std::string& text);

    std::string path_; // empty: not a file of ours
    bool failed_ = false;
    std::function<void(const Sentence& text)> tellWriteError_;
    std::unique_ptr<LineFile> file_; // or else out_
    std::ostream* out_ = nullptr;
    const Clock& clock_;
    double origin_;
};

} // namespace kx
