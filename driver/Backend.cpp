/*
 * Builds the set of objects behind a CardDriver handle from the start-up options. The trace log,
 * when asked for, is opened first, then one backend is made, and with a trace its handle is
 * wrapped so that callers get the tracing one. The result owns all of these, so a handle from
 * driver() must not outlive it.
 */
#include "driver/Backend.h"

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
        if (tracing_) return tracing_->driver();
        return sim_ ? sim_->driver() : maker_->driver();
    }

    // Members are destroyed in reverse order: tracing_ goes before the backend it wraps, and the
    // log and clock handed to the others go last. Keep this order.
    SteadyClock clock;
    std::unique_ptr<TraceLog> trace_;
    std::unique_ptr<sim::SimBackend> sim_;
    std::unique_ptr<maker::MakerBackend> maker_;
    std::unique_ptr<TracingDriver> tracing_;
};

} // namespace

std::unique_ptr<Backend> Backend::create(const BackendOptions& options, std::string* error)
{
    auto b = std::make_unique<AssembledBackend>();
    // The trace first: the maker's libraries record their load failures in it.
    if (!options.traceFile.empty()) {
        b->trace_ = TraceLog::openFile(options.traceFile, b->clock, error);
        if (!b->trace_) return nullptr;
        b->trace_->header(options.program, options.version, backendName(options.kind));
        if (b->trace_->failed()) {
            if (error) *error = "cannot write the trace file " + options.traceFile;
            return nullptr;
        }
        // Set only after the header check, so a failed header is reported through *error and not
        // through this callback.
        b->trace_->onWriteError(options.traceFailed);
    }
    CardDriver inner = [&] {
        if (options.kind == BackendKind::Maker) {
            maker::MakerSettings settings{options.makerLibDir, options.notify, b->trace_.get(), options.libraryFailed};
            settings.language = options.language;
            b->maker_ = std::make_unique<maker::MakerBackend>(std::move(settings));
            return b->maker_->driver();
        }
        b->sim_ = std::make_unique<sim::SimBackend>(options.sim, b->clock);
        return b->sim_->driver();
    }();
    if (b->trace_) b->tracing_ = std::make_unique<TracingDriver>(inner, *b->trace_);
    return b;
}

} // namespace kx
