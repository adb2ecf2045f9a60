/*
 * Turns the command line into an AppOptions, or into one printed answer and an exit code. The
 * parser is filled from the backend's and the simulator's own option tables, and the same tables
 * drive the checking and the applying. A stricter pass over the raw arguments comes first, then
 * Qt's parse, then help and version, and last the values are applied to the BackendOptions. Errors
 * leave through one helper that writes to stderr and sets code 2.
 */
#include "app/AppOptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHash>
#include <cstdio>
#include <string>
#include <vector>

#include "common/CommandLine.h"
#include "common/ConsoleOutput.h"
#include "driver/BackendCommandLine.h"
#include "driver/sim/SimOptions.h"


namespace kx {
namespace {

void print(std::FILE* to, const QString& text)
{
    // The view below points into this array, so it has to stay a named local until the write is
    // done.
    const QByteArray utf8 = text.toUtf8();
    writeText(to, std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

std::optional<AppOptions> fail(int* exitCode, const QString& text)
{
    print(stderr, QStringLiteral("kx4160-test: %1\nTry --help.\n").arg(text));
    *exitCode = 2;
    return std::nullopt;
}

// What the program does with each backend option.
QString backendOptionHelp(std::string_view name, const QString& defaultCard)
{
    if (name == "card")
        return QStringLiteral("Backend: sim (simulated card) or maker (the maker's libraries); default %1.").arg(defaultCard);
    if (name == "trace") return QStringLiteral("Append one line per driver call to FILE.");
    if (name == "maker-lib-dir")
        return QStringLiteral("Folder of the maker's libraries as shared libraries (libPortKit.so, libSlotScan.so,\n"
                              "libacqdrv.so); default: the program's folder. Windows loads PortKit.DLL, SlotScan.DLL\n"
                              "and acqdrv.dll from the program's folder or the system folders instead.");
    // Reached by each name not tested above, so a new backend option needs its own branch or its
    // help would describe the language.
    return QStringLiteral("Language of the windows, the standard dialogs and the driver's messages: zh_CN "
                          "(Simplified Chinese, default, whatever the system's locale) or en (English).");
}

// Returns the English refusal text, or an empty string when the arguments pass or are refused for
// some other reason; Qt's parse then has the say.
std::string commandLineRefusal(const QStringList& arguments)
{
    std::vector<CommandLineOption> options{{"help"}, {"help-all"}, {"version"}};
    for (const BackendOption& o : backendOptions()) options.push_back({o.name, true});
    for (const sim::SimOption& o : sim::simOptions()) options.push_back({o.name, o.valueName != nullptr, o.repeatable});
    std::vector<std::string> args;
    // Element 0 is the program's name, which the reader must not take for an argument.
    for (qsizetype i = 1; i < arguments.size(); ++i) args.push_back(arguments[i].toStdString());
    CommandLineReader reader(args, std::move(options));
    while (reader.next()) {
    }
    const CommandLineRefusal r = reader.refusal();
    return r == CommandLineRefusal::FlagGivenAValue || r == CommandLineRefusal::GivenTwice ? reader.error().english()
                                                                                           : std::string();
}

} // namespace

// Sets *exitCode only when it returns nullopt: 2 for a refusal, 0 after help or version. On
// success the caller's value stays untouched.
std::optional<AppOptions> parseAppOptions(const QStringList& arguments, int* exitCode)
{
    QCommandLineParser parser;
    const QString defaultCard = QString::fromLatin1(backendName(kDefaultBackend));
    parser.setApplicationDescription(
        QStringLiteral("Test program for the KX4160 PCI data-acquisition card: card lookup,\n"
                       "digital I/O, counter clock output, D/A output and multi-buffer A/D\n"
                       "acquisition. Runs %1 by default.")
            .arg(kDefaultBackend == BackendKind::Sim ? QStringLiteral("on a simulated card")
                                                     : QStringLiteral("on the card, through the maker's libraries")));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    for (const BackendOption& o : backendOptions()) {
        parser.addOption(QCommandLineOption(QString::fromLatin1(o.name), backendOptionHelp(o.name, defaultCard),
                                            QString::fromLatin1(o.valueName)));
    }
    // The simulated card's options, as every program on it spells them.
    for (const sim::SimOption& o : sim::simOptions()) {
        QCommandLineOption option(QString::fromLatin1(o.name), QString::fromUtf8(text(o.help, Language::English)));
        // Without a value name Qt treats the option as a flag. commandLineRefusal() makes the same
        // test, and the two must agree on which options take a value.
        if (o.valueName) option.setValueName(QString::fromLatin1(o.valueName));
        parser.addOption(option);
    }

    // A flag given a value and an option of one value given twice are refused
    // as kx4160-check refuses them; the rest of the command line is Qt's.
    if (const std::string refusal = commandLineRefusal(arguments); !refusal.empty())
        return fail(exitCode, QString::fromStdString(refusal));
    // parse() only reports, where process() would end the program itself, so help and version are
    // answered by hand below.
    if (!parser.parse(arguments)) return fail(exitCode, parser.errorText());
    // Tested before positional arguments and option values are looked at, so --help with a stray
    // word still prints the help and ends with 0.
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
    for (const BackendOption& o : backendOptions()) {
        const QString name = QString::fromLatin1(o.name);
        if (!parser.isSet(name)) continue;
        const QString value = parser.value(name);
        Sentence error;
        if (!applyBackendOption(o.name, value.toStdString(), b, &error)) {
            // The window program names the value it refuses.
            QString text = QString::fromStdString(error.english());
            if (!value.isEmpty()) text += QStringLiteral(", not %1").arg(value);
            return fail(exitCode, text);
        }
    }

    // In command-line order; optionNames() lists a name once per use, and a
    // repeated option's values come in the same order.
    QHash<QString, qsizetype> uses;
    for (const QString& name : parser.optionNames()) {
        // Backend options were applied above; a simulator option whose name lacked this prefix
        // would be parsed but never applied.
        if (!name.startsWith(QLatin1String("sim-"))) continue;
        // Counts the earlier uses of this name. For --sim-x 1 --sim-y 5 --sim-x 2 (made-up names)
        // the counts are 0, 0 and 1, which pick the values 1, 5 and 2.
        const qsizetype use = uses[name]++;
        const QStringList values = parser.values(name);
        // A flag has no values, so use 0 is not below size 0 and the flag is applied with an empty
        // string.
        const std::string value = use < values.size() ? values[use].toStdString() : std::string();
        Sentence error;
        if (!sim::applySimOption(name.toStdString(), value, b.sim, &error))
            return fail(exitCode, QString::fromStdString(error.english()));
    }
    return options;
}

} // namespace kx
