#include "app/AppOptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>


namespace kx {
namespace {

void print(std::FILE* to, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), to);
    std::fflush(to);
}

std::optional<AppOptions> fail(int* exitCode, const QString& text)
{
    print(stderr, QStringLiteral("kx4160-test: %1\nTry --help.\n").arg(text));
    *exitCode = 2;
    return std::nullopt;
}

} // namespace

std::optional<AppOptions> parseAppOptions(const QStringList& arguments, int* exitCode)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Test program for the KX4160 PCI data-acquisition card: card lookup, digital I/O, counter clock\n"
        "output, D/A output and multi-buffer A/D acquisition. Runs on a simulated card by default."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption card(QStringLiteral("card"),
                                  QStringLiteral("Backend: sim (simulated card, default) or maker (the maker's libraries)."),
                                  QStringLiteral("sim|maker"), QStringLiteral("sim"));
    const QCommandLineOption trace(QStringLiteral("trace"),
                                   QStringLiteral("Append one line per driver call to FILE."), QStringLiteral("FILE"));
    const QCommandLineOption simCard(
        QStringLiteral("sim-card"),
        QStringLiteral("Simulated card N at hexadecimal base HEX; repeat for more cards (default 1=E000)."),
        QStringLiteral("N=HEX"));
    const QCommandLineOption noLoopback(
        QStringLiteral("sim-no-loopback"),
        QStringLiteral("No loopback plug from digital output to input; the input reads --sim-input."));
    const QCommandLineOption input(QStringLiteral("sim-input"),
                                   QStringLiteral("Byte the digital input reads without the plug (default 00)."),
                                   QStringLiteral("HEX"));
    const QCommandLineOption wiring(
        QStringLiteral("sim-wiring"),
        QStringLiteral("What A/D channels 1..4 are wired to: four of da0, da1, sine, counter2, ground\n"
                       "(default da0,da1,sine,counter2)."),
        QStringLiteral("LIST"));
    const QCommandLineOption rate(QStringLiteral("sim-scan-rate"),
                                  QStringLiteral("Scans per second of the simulated A/D (default: as the driver is asked)."),
                                  QStringLiteral("R"));
    const QCommandLineOption noise(QStringLiteral("sim-noise"),
                                   QStringLiteral("A/D noise, standard deviation in codes (default 1)."),
                                   QStringLiteral("CODES"));
    const QCommandLineOption seed(QStringLiteral("sim-seed"), QStringLiteral("Seed of the A/D noise (default 1)."),
                                  QStringLiteral("N"));
    parser.addOptions({card, trace, simCard, noLoopback, input, wiring, rate, noise, seed});

    if (!parser.parse(arguments)) return fail(exitCode, parser.errorText());
    if (parser.isSet(help)) {
        print(stdout, parser.helpText());
        *exitCode = 0;
        return std::nullopt;
    }
    if (parser.isSet(version)) {
        print(stdout, QStringLiteral("%1 %2\n").arg(QCoreApplication::applicationName(),
                                                     QCoreApplication::applicationVersion()));
        *exitCode = 0;
        return std::nullopt;
    }
    if (!parser.positionalArguments().isEmpty())
        return fail(exitCode, QStringLiteral("unexpected argument %1").arg(parser.positionalArguments().first()));

    AppOptions options;
    BackendOptions& b = options.backend;
    const QString kind = parser.value(card);
    if (kind == QLatin1String("sim"))
        b.kind = BackendKind::Sim;
    else if (kind == QLatin1String("maker"))
        b.kind = BackendKind::Maker;
    else
        return fail(exitCode, QStringLiteral("--card takes sim or maker, not %1").arg(kind));
    b.traceFile = parser.value(trace).toStdString();

    if (parser.isSet(simCard)) {
        b.sim.cards.clear();
        for (const QString& v : parser.values(simCard)) {
            const auto entry = sim::parseCardEntry(v.toStdString());
            if (!entry) return fail(exitCode, QStringLiteral("--sim-card takes N=HEX such as 1=E000, not %1").arg(v));
            b.sim.cards.push_back(*entry);
        }
    }
    b.sim.digitalLoopback = !parser.isSet(noLoopback);
    if (parser.isSet(input)) {
        bool ok = false;
        const uint v = parser.value(input).toUInt(&ok, 16);
        if (!ok || v > 0xFF) return fail(exitCode, QStringLiteral("--sim-input takes a byte 00..FF"));
        b.sim.fixedInput = static_cast<uint8_t>(v);
    }
    if (parser.isSet(wiring)) {
        const auto w = sim::parseWiring(parser.value(wiring).toStdString());
        if (!w) return fail(exitCode, QStringLiteral("--sim-wiring takes four of da0, da1, sine, counter2, ground"));
        b.sim.wiring = *w;
    }
    if (parser.isSet(rate)) {
        bool ok = false;
        const double r = parser.value(rate).toDouble(&ok);
        if (!ok || !(r > 0.0) || r > 1e6) return fail(exitCode, QStringLiteral("--sim-scan-rate takes 0 < R <= 1000000"));
        b.sim.scanRate = r;
    }
    if (parser.isSet(noise)) {
        bool ok = false;
        const double n = parser.value(noise).toDouble(&ok);
        if (!ok || !(n >= 0.0) || n > 4095.0) return fail(exitCode, QStringLiteral("--sim-noise takes 0..4095 codes"));
        b.sim.noiseCodes = n;
    }
    if (parser.isSet(seed)) {
        bool ok = false;
        const qulonglong s = parser.value(seed).toULongLong(&ok);
        if (!ok) return fail(exitCode, QStringLiteral("--sim-seed takes a whole number"));
        b.sim.seed = s;
    }
    return options;
}

} // namespace kx
