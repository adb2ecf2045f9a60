/*
 * Writes the trace, either to a borrowed stream or to a locked file the log owns. call and event
 * assemble a text and pass it to line, which puts the time in front; header skips that step, and
 * all of them end in write, which stops for good after the first failure. Files opened through
 * openFile are also entered in a process-wide list, which isOpenTraceFile searches and the
 * destructor clears of its own entry.
 */
#include "driver/trace/Trace.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

#include "common/FileIdentity.h"
#include "common/LineFile.h"

namespace kx {
namespace {

// The files of the traces open in this process.
std::vector<std::string>& openTraceFiles()
{
    // No mutex guards this list, so opening, closing and asking must not overlap between threads.
    static std::vector<std::string> paths;
    return paths;
}

} // namespace

// Stream and clock are only referred to and must outlive the log. file_ stays null, which makes
// write choose the stream.
TraceLog::TraceLog(std::ostream& out, const Clock& clock) : out_(&out), clock_(clock), origin_(clock.now()) {}

TraceLog::TraceLog(std::unique_ptr<LineFile> file, const Clock& clock)
    : file_(std::move(file)), clock_(clock), origin_(clock.now())
{
}

TraceLog::~TraceLog()
{
    // Only openFile sets path_, so a log without one was never entered in the list.
    if (path_.empty()) return;
    auto& paths = openTraceFiles();
    if (const auto it = std::find(paths.begin(), paths.end(), path_); it != paths.end()) paths.erase(it);
}

bool TraceLog::isOpenTraceFile(const std::string& path)
{
    return std::any_of(openTraceFiles().begin(), openTraceFiles().end(),
                       [&path](const std::string& open) { return sameFile(open, path); });
}

std::unique_ptr<TraceLog> TraceLog::openFile(const std::string& path, const Clock& clock, Sentence* error)
{
    auto file = std::make_unique<LineFile>();
    Sentence why;
    if (!file->open(path, LineFile::Mode::Append, &why)) {
        // `why` names the file and what went wrong with it.
        if (error) *error = Sentence(KX_TEXT("the trace file {reason}"), {{"reason", why}});
        return nullptr;
    }
    // Two programs' lines in one file could not be told apart.
    bool busy = false;
    // busy separates a file held by someone else from a lock that failed for another reason.
    if (!file->lock(false, &busy, &why)) {
        if (error)
            *error = busy ? Sentence(KX_TEXT("the trace file {path} is in use by another program"), {{"path", path}})
                          : Sentence(KX_TEXT("the trace file {reason}"), {{"reason", why}});
        return nullptr;
    }
    // The constructor is private, out of reach of make_unique.
    std::unique_ptr<TraceLog> log(new TraceLog(std::move(file), clock));
    log->path_ = path;
    // Entered only after opening and locking succeeded, with the same spelling as path_, which the
    // destructor looks for.
    openTraceFiles().push_back(path);
    return log;
}

std::string TraceLog::hex4(int16_t value)
{
    char buf[8];
    // The step through uint16_t prevents sign extension: port E007 is -8185 as int16_t and would
    // otherwise print as FFFFE007, too long for buf.
    std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(static_cast<uint16_t>(value)));
    return buf;
}

std::string TraceLog::arg(std::string_view name, std::string_view value)
{
    std::string s = " ";
    s += name;
    s += '=';
    s += value;
    return s;
}

void TraceLog::call(std::string_view library, std::string_view function, std::string_view args,
                    std::string_view result)
{
    std::string text;
    text += library;
    text += ' ';
    text += function;
    text += args;
    if (!result.empty()) {
        text += " -> ";
        text += result;
    }
    line(text);
}

void TraceLog::event(std::string_view library, std::string_view text)
{
    std::string s(library);
    s += ' ';
    s += text;
    line(s);
}

void TraceLog::header(std::string_view program, std::string_view version, std::string_view backend)
{
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    char when[32] = "?";
    // If the time cannot be converted, the "?" stays.
    if (const std::tm* utc = std::gmtime(&now)) std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", utc);
    std::string text = "# ";
    text += program;
    text += ' ';
    text += version;
    text += " backend=";
    text += backend;
    text += " start=";
    text += when;
    write(text);
}

void TraceLog::line(const std::string& text)
{
    // to_chars: the time stamp keeps its point whatever the process locale.
    char stamp[64];
    const auto [end, ec] = std::to_chars(stamp, stamp + sizeof stamp, clock_.now() - origin_, std::chars_format::fixed, 3);
    // If to_chars fails, the stamp is left empty and the text is still written.
    std::string s(stamp, ec == std::errc{} ? static_cast<size_t>(end - stamp) : 0);
    s += ' ';
    s += text;
    write(s);
}

void TraceLog::write(const std::string& text)
{
    if (failed_) return;
    if (file_) {
        // Line and line feed go out in one append.
        if (file_->append(text + "\n", nullptr)) return;
    } else {
        *out_ << text << '\n' << std::flush;
        if (*out_) return;
    }
    // Set before the callback runs, so a callback that traces something itself returns at once
    // from write instead of recursing.
    failed_ = true;
    if (tellWriteError_)
        tellWriteError_(path_.empty() ? Sentence(KX_TEXT("cannot write the trace file"))
                                      : Sentence(KX_TEXT("cannot write the trace file {path}"), {{"path", path_}}));
}

} // namespace kx
