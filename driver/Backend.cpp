#include "driver/Backend.h"

#include <optional>

#include "driver/sim/SimDriver.h"
#include "driver/trace/Trace.h"
#include "driver/trace/TracingDriver.h"

namespace kx {
namespace {

class AssembledBackend final : public Backend {
public:
    CardDriver driver() override { return tracing_ ? tracing_->driver() : sim_->driver(); }

    SteadyClock clock;
    std::unique_ptr<sim::SimBackend> sim_;
    std::unique_ptr<TraceLog> trace_;
    std::unique_ptr<TracingDriver> tracing_;
};

} // namespace

std::unique_ptr<Backend> Backend::create(const BackendOptions& options, std::string* error)
{
    auto b = std::make_unique<AssembledBackend>();
    if (options.kind == BackendKind::Maker) {
        if (error) *error = "the maker's libraries backend (--card maker) is not available in this build";
        return nullptr;
    }
    b->sim_ = std::make_unique<sim::SimBackend>(options.sim, b->clock);
    if (!options.traceFile.empty()) {
        b->trace_ = TraceLog::openFile(options.traceFile, b->clock, error);
        if (!b->trace_) return nullptr;
        b->tracing_ = std::make_unique<TracingDriver>(b->sim_->driver(), *b->trace_);
    }
    return b;
}

} // namespace kx
