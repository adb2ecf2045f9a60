/*
 * Assembles the chain of drivers that card calls pass through, from the chosen options. At the
 * bottom is either the simulated card or the maker's libraries; a trace, when a file is named,
 * wraps that, and for the maker's card a claiming slot scan sits on top. The factory builds from
 * the bottom up, and the backend it returns owns every layer and hands out the outermost.
 */
#include "driver/Backend.h"

#include "driver/CardClaim.h"
#include "driver/maker/MakerDriver.h"
#include "driver/sim/SimDriver.h"
#include "driver/trace/Trace.h"
#include "driver/trace/TracingDriver.h"

#include <utility>

namespace kx {
namespace {

class AssembledBackend final : public Backend {
public:
    CardDriver driver() override
    {
        CardDriver d = tracing_ ? tracing_->driver() : sim_ ? sim_->driver() : maker_->driver();
        // Only the slot scan is replaced: port I/O and acquisition go straight to the trace or the
        // libraries, with no claim checked.
        if (claiming_) return CardDriver{d.io, *claiming_, d.acq};
        return d;
    }

    // Without a claiming layer, as with the simulated card, this is true and *why stays untouched.
    bool claimCard(int cardNo, Sentence* why) override { return !claiming_ || claiming_->claim(cardNo, why); }

    std::vector<std::string> loadedLibraries() const override
    {
        return maker_ ? maker_->loadedLibraries() : std::vector<std::string>{};
    }

    SteadyClock clock;
    // Declared before maker_, so destroyed after it: the maker's failure hook holds a raw pointer
    // to this log.
    std::unique_ptr<TraceLog> trace_;
    std::unique_ptr<sim::SimBackend> sim_;
    std::unique_ptr<maker::MakerBackend> maker_;
    std::unique_ptr<TracingDriver> tracing_;
    // Above the trace, which holds what reached the libraries.
    std::unique_ptr<ClaimingSlotScan> claiming_;
};

// A failure of a maker's library: an event line of the trace, when tracing,
// then the program's own hook, told as "PortKit.DLL: cannot load ...".
maker::LibraryFailed libraryFailed(TraceLog* trace, std::function<void(const Sentence& failure)> tell)
{
    if (!trace && !tell) return {};
    return [trace, tell = std::move(tell)](std::string_view library, const Sentence& record) {
        if (trace) trace->event(library, record.english());
        if (tell) tell(Sentence(KX_TEXT("{library}: {failure}"), {{"library", std::string(library)}, {"failure", record}}));
    };
}

} // namespace

std::unique_ptr<Backend> Backend::create(const BackendOptions& options, Sentence* error)
{
    auto b = std::make_unique<AssembledBackend>();
    // The trace first: the maker's libraries' load failures are written in it.
    if (!options.traceFile.empty()) {
        b->trace_ = TraceLog::openFile(options.traceFile, b->clock, error);
        if (!b->trace_) return nullptr;
        b->trace_->header(options.program, options.version, backendName(options.kind));
        // The hook for write errors is set only after this check, so a header that cannot be
        // written is reported through *error and ends the start.
        if (b->trace_->failed()) {
            if (error) *error = Sentence(KX_TEXT("cannot write the trace file {path}"), {{"path", options.traceFile}});
            return nullptr;
        }
        b->trace_->onWriteError(options.traceFailed);
    }
    CardDriver inner = [&] {
        if (options.kind == BackendKind::Maker) {
            maker::MakerSettings settings{options.makerLibDir, options.notify,
                                          libraryFailed(b->trace_.get(), options.libraryFailed)};
            settings.language = options.language;
            b->maker_ = std::make_unique<maker::MakerBackend>(std::move(settings));
            return b->maker_->driver();
        }
        b->sim_ = std::make_unique<sim::SimBackend>(options.sim, b->clock);
        return b->sim_->driver();
    }();
    if (b->trace_) b->tracing_ = std::make_unique<TracingDriver>(inner, *b->trace_);
    if (options.kind == BackendKind::Maker) {
        ClaimingSlotScan::Settings claim{options.program, options.language, options.notify, options.cardHeld};
        // With a trace, a lookup goes through the claim, then the trace, then the library.
        CardDriver below = b->tracing_ ? b->tracing_->driver() : inner;
        b->claiming_ = std::make_unique<ClaimingSlotScan>(below.slotScan, std::move(claim));
    }
    return b;
}

} // namespace kx
