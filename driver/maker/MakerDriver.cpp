/*
 * Forwards each driver call to the function of that name in one of the maker's libraries, fetched
 * through its BoundFunction at the call itself. When that gives null, the method returns a fixed
 * answer instead, so callers need no separate check for a missing library.
 */
#include "driver/maker/MakerDriver.h"

#include <filesystem>
#include <system_error>
#include <utility>

namespace kx::maker {
namespace {

MakerSettings withResolvedDir(MakerSettings settings)
{
    settings.libDir = MakerBackend::resolveLibDir(settings.libDir);
    return settings;
}

} // namespace

int16_t MakerIo::inportb(int16_t port)
{
    if (const InportbFn f = inportb_.get(library_)) return f(port);
    return 0xFF; // what a port with nothing behind it reads
}

void MakerIo::outportb(int16_t port, int16_t value)
{
    if (const OutportbFn f = outportb_.get(library_)) f(port, value);
}

int32_t MakerSlotScan::GetIOBaseByCardNo(int16_t cardNo, int16_t* base, int16_t* spare)
{
    if (const GetIOBaseByCardNoFn f = getIOBaseByCardNo_.get(library_)) return f(cardNo, base, spare);
    return 0; // no card; base left as it was
}

int32_t MakerAcq::Initial(int32_t arg1, int32_t arg2, int32_t arg3, int32_t arg4)
{
    if (const InitialFn f = initial_.get(library_)) return f(arg1, arg2, arg3, arg4);
    return kNotBound;
}

int32_t MakerAcq::StartIntr(int16_t bufs, int32_t scans, int16_t arg3, int16_t chans, int32_t arg5, int32_t arg6,
                            int16_t arg7)
{
    if (const StartIntrFn f = startIntr_.get(library_)) return f(bufs, scans, arg3, chans, arg5, arg6, arg7);
    return kNotBound;
}

int16_t MakerAcq::QueryBuf()
{
    if (const QueryBufFn f = queryBuf_.get(library_)) return f();
    // With this answer a polling caller sees no block to fetch.
    return 0; // nothing waiting
}

int32_t MakerAcq::ADResult(int16_t* buf)
{
    if (const ADResultFn f = adResult_.get(library_)) return f(buf);
    return kNotBound; // buf untouched
}

int32_t MakerAcq::StopIntr()
{
    if (const StopIntrFn f = stopIntr_.get(library_)) return f();
    return kNotBound;
}

// The folder is resolved in the initializer, not the body, because io_, slotScan_ and acq_ are
// built from settings_ before the body runs.
MakerBackend::MakerBackend(MakerSettings settings) : settings_(withResolvedDir(std::move(settings))) {}

std::vector<std::string> MakerBackend::loadedLibraries() const
{
    std::vector<std::string> out;
    for (const MakerLibrary* l : {&io_.library(), &slotScan_.library(), &acq_.library()})
        if (std::string path = l->loadedPath(); !path.empty()) out.push_back(std::move(path));
    return out;
}

std::string MakerBackend::resolveLibDir(const std::string& dir)
{
#ifdef _WIN32
    return dir; // not used: Windows searches the program's folder and the system folders
#else
    namespace fs = std::filesystem;
    std::error_code ec;
    if (dir.empty()) {
        // The link names the running program's file, so the result does not depend on the current
        // directory; if it cannot be read, the result is empty.
        const fs::path self = fs::read_symlink("/proc/self/exe", ec);
        return ec ? std::string() : self.parent_path().string();
    }
    const fs::path absolute = fs::absolute(dir, ec);
    // Normalising works on the text alone, without following links or needing the folder to exist:
    // "../lib" from /opt/app gives /opt/lib. On an error the folder comes back as given, possibly
    // still relative.
    return ec ? dir : absolute.lexically_normal().string();
#endif
}

} // namespace kx::maker
