// SPDX-License-Identifier: GPL-3.0-or-later
// tessivo-cli's entry: the command registry, the usage text, the shared helpers of cli.h (those of
// output files are in output_files.cpp), and dispatch of the first argument to its command.
#include "cli.h"

#include "core/memory.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <algorithm>
#include <cstdio>

namespace tessivo::cli {

namespace {
QList<Command>& registry() {
    static QList<Command> list;
    return list;
}
}  // namespace

Registration::Registration(Command command) { registry().append(std::move(command)); }

const QList<Command>& commands() { return registry(); }

int fail(const QString& message, int code) {
    std::fprintf(stderr, "tessivo-cli: %s\n", qPrintable(message));
    return code;
}

SplitArguments splitAtEndOfOptions(const QStringList& args) {
    const qsizetype end = args.indexOf(QStringLiteral("--"));
    if (end < 0) return {args, {}};
    return {args.mid(0, end), args.mid(end + 1)};
}

QString optionLines(const QList<QPair<QString, QString>>& optionsAndTexts) {
    qsizetype width = 0;
    for (const auto& [option, text] : optionsAndTexts) width = std::max(width, option.size());
    width = std::min<qsizetype>(width, 34);
    QString lines;
    for (const auto& [option, text] : optionsAndTexts) {
        lines += QStringLiteral("  ") + option;
        if (option.size() > width) lines += QLatin1Char('\n') + QString(width + 2, QLatin1Char(' '));
        else lines += QString(width - option.size(), QLatin1Char(' '));
        // Continuation lines of a text line up under its first line.
        QString indented = text;
        indented.replace(QLatin1Char('\n'), QLatin1Char('\n') + QString(width + 4, QLatin1Char(' ')));
        lines += QStringLiteral("  ") + indented + QLatin1Char('\n');
    }
    return lines;
}

QString wrappedList(const QStringList& items, int indent) {
    QString text, line;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QString item = items[i] + (i + 1 < items.size() ? QStringLiteral(",") : QString());
        if (!line.isEmpty() && line.size() + 1 + item.size() > 100 - indent) {
            text += line + QLatin1Char('\n');
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + item;
    }
    text += line;
    return text.replace(QLatin1Char('\n'), QLatin1Char('\n') + QString(indent, QLatin1Char(' ')));
}

}  // namespace tessivo::cli

namespace {

void printUsage(std::FILE* stream) {
    std::fprintf(stream, "usage: tessivo-cli COMMAND [ARGS...]\n\ncommands:\n");
    for (const auto& c : tessivo::cli::commands()) std::fprintf(stream, "  %s\n", qPrintable(c.synopsis));
    std::fprintf(stream, "\n'tessivo-cli COMMAND --help' shows a command's options and their values.\n");
}

// Qt's start-up looks for a sandbox marker in the session's runtime folder and warns when the
// session names none (XDG_RUNTIME_DIR, usually unset in scripts, containers and CI). The CLI uses
// no runtime folder, so that one warning is dropped while the application starts; every other
// message goes to the handler that was installed before.
QtMessageHandler previousHandler = nullptr;
void dropRuntimeFolderWarning(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"))) return;
    previousHandler(type, context, message);
}

// A help request for the command: "--help" anywhere before "--", or "-h" first.
bool asksForHelp(const QStringList& args) {
    const QStringList options = tessivo::cli::splitAtEndOfOptions(args).options;
    return options.contains(QLatin1String("--help")) || (!options.isEmpty() && options.first() == QLatin1String("-h"));
}

}  // namespace

int main(int argc, char** argv) {
    tessivo::keepLargeBuffersInProcess();
    // The command's own arguments.
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    if (args.isEmpty()) {
        printUsage(stderr);
        return 2;
    }
    const QString name = args.takeFirst();
    const auto& commands = tessivo::cli::commands();
    const auto command = std::find_if(commands.begin(), commands.end(), [&](const auto& c) { return c.name == name; });

    // Qt sees the program name only: the arguments are the command's (Qt would act on "-platform"
    // or "-display" itself and abort where they name no display).
    int qtArgc = 1;
    // Help needs no GUI: it is printed without starting one.
    if (name == QLatin1String("--help") || name == QLatin1String("-h") || (command != commands.end() && asksForHelp(args))) {
        QCoreApplication app(qtArgc, argv);
        QCoreApplication::setApplicationName("tessivo-cli");
        if (command == commands.end()) printUsage(stdout);
        else std::fputs(qPrintable(command->help ? command->help() : QStringLiteral("usage: tessivo-cli %1\n").arg(command->synopsis)), stdout);
        return 0;
    }
    if (command == commands.end()) {
        std::fprintf(stderr, "tessivo-cli: unknown command '%s'\n", qPrintable(name));
        printUsage(stderr);
        return 2;
    }

    // Text and painting need a GUI application; the CLI never opens a window.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    previousHandler = qInstallMessageHandler(dropRuntimeFolderWarning);
    QGuiApplication app(qtArgc, argv);
    qInstallMessageHandler(previousHandler);
    QCoreApplication::setApplicationName("tessivo-cli");
    return command->run(args);
}
