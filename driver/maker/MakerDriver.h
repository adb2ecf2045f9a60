#pragma once
// The card driven through the maker's three libraries. Nothing is loaded
// until the program first calls one of a library's functions. When a
// library or function is missing the call does nothing and answers as an
// absent card would: the lookup finds no card, the port reads FF, no block
// is waiting, and the other calls return kNotBound.
#include <string>
#include <vector>

#include "driver/CardDriver.h"
#include "driver/maker/Exports.h"
#include "driver/maker/MakerLibrary.h"

namespace kx::maker {

// What a call returns when its function could not be bound: a value of its
// own, so that a trace tells it from the driver's own error codes.
inline constexpr int32_t kNotBound = -1000;

class MakerIo final : public IoDef {
public:
    explicit MakerIo(const MakerSettings& settings) : library_(kLibrary, kPortKitFile, settings) {}
    int16_t inportb(int16_t port) override;
    void outportb(int16_t port, int16_t value) override;
    const MakerLibrary& library() const { return library_; }

private:
    MakerLibrary library_;
    BoundFunction<InportbFn> inportb_{"inportb"};
    BoundFunction<OutportbFn> outportb_{"outportb"};
};

class MakerSlotScan final : public ModuleSlotScanDef {
public:
    explicit MakerSlotScan(const MakerSettings& settings) : library_(kLibrary, kSlotScanFile, settings) {}
    int32_t GetIOBaseByCardNo(int16_t cardNo, int16_t* base, int16_t* spare) override;
    const MakerLibrary& library() const { return library_; }

private:
    MakerLibrary library_;
    BoundFunction<GetIOBaseByCardNoFn> getIOBaseByCardNo_{"GetIOBaseByCardNo"};
};

class MakerAcq final : public DllDef {
public:
    explicit MakerAcq(const MakerSettings& settings) : library_(kLibrary, kAcqDrvFile, settings) {}
    int32_t Initial(int32_t arg1, int32_t arg2, int32_t arg3, int32_t arg4) override;
    int32_t StartIntr(int16_t bufs, int32_t scans, int16_t arg3, int16_t chans, int32_t arg5, int32_t arg6,
                      int16_t arg7) override;
    int16_t QueryBuf() override;
    int32_t ADResult(int16_t* buf) override;
    int32_t StopIntr() override;
    const MakerLibrary& library() const { return library_; }

private:
    MakerLibrary library_;
    BoundFunction<InitialFn> initial_{"Initial"};
    BoundFunction<StartIntrFn> startIntr_{"StartIntr"};
    BoundFunction<QueryBufFn> queryBuf_{"QueryBuf"};
    BoundFunction<ADResultFn> adResult_{"ADResult"};
    BoundFunction<StopIntrFn> stopIntr_{"StopIntr"};
};

class MakerBackend {
public:
    // settings.libDir may be empty or relative (see resolveLibDir).
    explicit MakerBackend(MakerSettings settings);
    MakerBackend(const MakerBackend&) = delete;
    MakerBackend& operator=(const MakerBackend&) = delete;

    CardDriver driver() { return CardDriver{io_, slotScan_, acq_}; }

    // The folder the shared libraries are loaded from, as an absolute path:
    // a relative one is taken from the current directory now, once; an empty
    // one means the program's own folder, as on Windows.
    static std::string resolveLibDir(const std::string& dir);

    // The files of the libraries loaded so far, in the order PortKit,
    // SlotScan, acqdrv; a library not loaded is left out.
    std::vector<std::string> loadedLibraries() const;

private:
    MakerSettings settings_; // before the libraries, which copy it
    MakerIo io_{settings_};
    MakerSlotScan slotScan_{settings_};
    MakerAcq acq_{settings_};
};

} // namespace kx::maker
