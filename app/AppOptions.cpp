#include "app/AppOptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHash>
#include <cstdio>

#include "common/ConsoleOutput.h"
#include "driver/sim/SimOptions.h"


namespace kx {
namespace {

void print(std::FILE* to, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    writeText(to, std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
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
    const QString defaultCard = QString::fromLatin1(backendName(kDefaultBackend));
    parser.setApplicationDescription(
        QStringLiteral("Test program for the KX4160 PCI data-acquisition card: card lookup, digital I/O, counter clock\n"
                       "output, D/A output and multi-buffer A/D acquisition. Runs %1 by default.")
            .arg(kDefaultBackend == BackendKind::Sim ? QStringLiteral("on a simulated card")
                                                     : QStringLiteral("on the card, through the maker's libraries")));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption card(
        QStringLiteral("card"),
        QStringLiteral("Backend: sim (simulated card) or maker (the maker's libraries); default %1.").arg(defaultCard),
        QStringLiteral("sim|maker"), defaultCard);
    const QCommandLineOption trace(QStringLiteral("trace"),
                                   QStringLiteral("Append one line per driver call to FILE."), QStringLiteral("FILE"));
    const QCommandLineOption makerLibDir(
        QStringLiteral("maker-lib-dir"),
        QStringLiteral("Folder of the maker's libraries as shared libraries (libPortKit.so, libSlotScan.so,\n"
                       "libacqdrv.so); default: the program's folder. Windows loads PortKit.DLL, SlotScan.DLL\n"
                       "and acqdrv.dll from the program's folder or the system folders instead."),
        QStringLiteral("DIR"));
    const QCommandLineOption language(
        QStringLiteral("language"),
        QStringLiteral("Language of the windows, the standard dialogs and the driver's messages: zh_CN "
                       "(Simplified Chinese, default, whatever the system's locale) or en (English)."),
        QStringLiteral("zh_CN|en"), QStringLiteral("zh_CN"));
    parser.addOptions({card, trace, makerLibDir, language});
    // The simulated card's options, as every program on it spells them.
    for (const sim::SimOption& o : sim::simOptions()) {
        QCommandLineOption option(QString::fromLatin1(o.name), QString::fromUtf8(o.help));
        if (o.valueName) option.setValueName(QString::fromLatin1(o.valueName));
        parser.addOption(option);
    }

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
    if (parser.isSet(trace) && parser.value(trace).isEmpty())
        return fail(exitCode, QStringLiteral("--trace takes a file name, not an empty one"));
    b.traceFile = parser.value(trace).toStdString();
    b.makerLibDir = parser.value(makerLibDir).toStdString();
    const std::optional<Language> lang = languageNamed(parser.value(language).toStdString());
    if (!lang) return fail(exitCode, QStringLiteral("--language takes zh_CN or en, not %1").arg(parser.value(language)));
    b.language = *lang;

    // In command-line order; optionNames() lists a name once per use, and a
    // repeated option's values come in the same order.
    QHash<QString, qsizetype> uses;
    for (const QString& name : parser.optionNames()) {
        if (!name.startsWith(QLatin1String("sim-"))) continue;
        const qsizetype use = uses[name]++;
        const QStringList values = parser.values(name);
        const std::string value = use < values.size() ? values[use].toStdString() : std::string();
        std::string error;
        if (!sim::applySimOption(name.toStdString(), value, b.sim, &error))
            return fail(exitCode, QString::fromStdString(error));
    }
    return options;
}

} // namespace kx
