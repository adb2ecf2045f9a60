// kx4160-wincheck: drives the card through the maker's libraries the way the
// program does, checks what comes back, and exits non-zero on any mismatch.
// Qt-free, so that it runs wherever the hardware layer builds: under Wine
// with the stand-in DLLs beside it, or on a bench PC with the real ones.
//
//   kx4160-wincheck [--maker-lib-dir DIR] [--trace FILE] [--marker FILE]
//   kx4160-wincheck --list-exports
//
// --marker FILE is written only when every check passed, so that a caller
// can tell a run that passed from one that never ran. --list-exports prints
// "LIBRARY FUNCTION ARGUMENTS" for every function of the three libraries,
// called or not, for checking the DLLs' export tables against.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "common/Registers.h"
#include "driver/Backend.h"
#include "driver/maker/Exports.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

int g_failures = 0;

void check(bool ok, const std::string& what)
{
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", what.c_str());
    if (!ok) ++g_failures;
}

std::string hex(int v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%X", static_cast<unsigned>(v) & 0xFFFFu);
    return buf;
}

int16_t port(int16_t base, int offset) { return static_cast<int16_t>(base + offset); }

void writeDa(kx::IoDef& io, int16_t base, int lowOffset, int code)
{
    io.outportb(port(base, lowOffset), static_cast<int16_t>(code & 0xFF));
    io.outportb(port(base, lowOffset + 1), static_cast<int16_t>(code >> 8));
    io.outportb(port(base, kx::reg::kDaControl), 0);
}

struct Means {
    std::vector<double> channel;
    int16_t blocks = 0;
};

// Waits, then drains every waiting block, checking each one's codes; the
// channel means are those of the newest block.
Means drain(kx::DllDef& acq, double seconds, int chans, int scans, const char* when)
{
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    Means m;
    m.blocks = acq.QueryBuf();
    check(m.blocks >= 1 && m.blocks <= 10,
          std::string("QueryBuf ") + when + ": " + std::to_string(m.blocks) + " blocks waiting (1..10)");
    std::vector<int16_t> buf(kx::kBlockBufElements);
    for (int b = 0; b < m.blocks; ++b) {
        std::fill(buf.begin(), buf.end(), int16_t{-1});
        acq.ADResult(buf.data());
        int outOfRange = 0;
        for (int j = 1; j <= chans * scans; ++j)
            if (buf[static_cast<size_t>(j)] < 0 || buf[static_cast<size_t>(j)] > 4095) ++outOfRange;
        if (outOfRange)
            check(false, std::string("block ") + std::to_string(b + 1) + " " + when + ": " +
                             std::to_string(outOfRange) + " samples not 12-bit codes");
    }
    m.channel.assign(static_cast<size_t>(chans), 0.0);
    for (int c = 0; c < chans; ++c) {
        double sum = 0;
        for (int s = 0; s < scans; ++s) sum += buf[static_cast<size_t>(1 + chans * s + c)];
        m.channel[static_cast<size_t>(c)] = sum / scans;
    }
    return m;
}

} // namespace

int main(int argc, char* argv[])
{
#ifdef _WIN32
    SetConsoleOutputCP(CP_UTF8); // the driver's messages are Chinese, in UTF-8
#endif
    if (argc == 2 && std::strcmp(argv[1], "--list-exports") == 0) {
        const auto list = [](const auto& table) {
            for (const kx::maker::Export& e : table) std::printf("%s %s %d\n", e.library, e.function, e.arguments);
        };
        list(kx::maker::kCalledExports);
        list(kx::maker::kUnusedExports);
        return 0;
    }

    kx::BackendOptions options;
    options.kind = kx::BackendKind::Maker;
    std::string marker;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if ((a == "--maker-lib-dir" || a == "--trace" || a == "--marker") && i + 1 < argc) {
            const std::string v = argv[++i];
            (a == "--maker-lib-dir" ? options.makerLibDir : a == "--trace" ? options.traceFile : marker) = v;
        } else {
            std::fprintf(stderr, "usage: kx4160-wincheck [--maker-lib-dir DIR] [--trace FILE] [--marker FILE] | --list-exports\n");
            return 2;
        }
    }
    // A missing library or function is a failed check, shown as the program would show it.
    options.notify = [](const std::string& text) { check(false, "driver: " + text); };

    std::string error;
    const auto backend = kx::Backend::create(options, &error);
    if (!backend) {
        std::fprintf(stderr, "kx4160-wincheck: %s\n", error.c_str());
        return 2;
    }
    kx::CardDriver card = backend->driver();

    // The lookup: card 1 is there, card 2 is not and leaves base alone.
    int16_t base = 0;
    int16_t spare = 0;
    const int32_t found = card.slotScan.GetIOBaseByCardNo(1, &base, &spare);
    check(found != 0, "GetIOBaseByCardNo finds card 1 at base " + hex(base));
    int16_t other = 0x1234;
    check(card.slotScan.GetIOBaseByCardNo(2, &other, &spare) == 0 && other == 0x1234,
          "GetIOBaseByCardNo finds no card 2 and leaves base unchanged");

    // The digital port through the loopback plug: what goes out comes back in.
    for (int v : {0x00, 0xA5, 0x5A, 0xFF, 0x01, 0x80}) {
        card.io.outportb(port(base, kx::reg::kDigitalOut), static_cast<int16_t>(v));
        const int in = card.io.inportb(port(base, kx::reg::kDigitalIn)) & 0xFF;
        check(in == v, "digital output " + hex(v) + " reads back " + hex(in));
    }

    // Counters 1 and 2 as square-wave dividers by 10.
    const int16_t control = port(base, kx::reg::kCounterControl);
    card.io.outportb(control, kx::reg::kCtlCounter1SquareWave);
    card.io.outportb(port(base, kx::reg::kCounter1Data), 10);
    card.io.outportb(port(base, kx::reg::kCounter1Data), 0);
    card.io.outportb(control, kx::reg::kCtlCounter2SquareWave);
    card.io.outportb(port(base, kx::reg::kCounter2Data), 10);
    card.io.outportb(port(base, kx::reg::kCounter2Data), 0);

    // The D/A outputs, read back through the A/D: channel 1 is wired to DA0.
    constexpr int kDa0First = 0xC00;
    constexpr int kDa0Then = 0x400;
    constexpr int kTolerance = 24; // codes: noise and the converters' steps, not a wrong value
    writeDa(card.io, base, kx::reg::kDa0Low, kDa0First);
    constexpr int kDa1 = 0x800;
    writeDa(card.io, base, kx::reg::kDa1Low, kDa1);

    constexpr int kChans = 4;
    constexpr int kScans = 200;
    card.acq.Initial(0x140, 5, 0, 0);
    card.acq.StartIntr(10, kScans, 0, kChans, 1000, 0, 1);
    const Means first = drain(card.acq, 1.0, kChans, kScans, "after 1 s");
    check(!first.channel.empty() && std::abs(first.channel[0] - kDa0First) <= kTolerance,
          "channel 1 mean " + std::to_string(first.channel.empty() ? 0.0 : first.channel[0]) + " follows DA0 = " +
              hex(kDa0First));
    check(first.channel.size() > 1 && std::abs(first.channel[1] - kDa1) <= kTolerance,
          "channel 2 mean " + std::to_string(first.channel.size() > 1 ? first.channel[1] : 0.0) + " follows DA1 = " +
              hex(kDa1));

    writeDa(card.io, base, kx::reg::kDa0Low, kDa0Then);
    drain(card.acq, 0.5, kChans, kScans, "after DA0 changed"); // blocks begun before the change
    const Means then = drain(card.acq, 0.5, kChans, kScans, "0.5 s later");
    check(!then.channel.empty() && std::abs(then.channel[0] - kDa0Then) <= kTolerance,
          "channel 1 mean " + std::to_string(then.channel.empty() ? 0.0 : then.channel[0]) + " follows DA0 = " +
              hex(kDa0Then));

    // Stopping twice is allowed.
    card.acq.StopIntr();
    card.acq.StopIntr();

    if (g_failures) {
        std::printf("kx4160-wincheck: %d check(s) failed\n", g_failures);
        return 1;
    }
    if (!marker.empty()) std::ofstream(marker) << "kx4160-wincheck passed\n";
    std::printf("kx4160-wincheck: all checks passed\n");
    return 0;
}
