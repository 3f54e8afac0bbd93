#include "cli.h"

#include <QGuiApplication>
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

}  // namespace tessivo::cli

static int usage() {
    std::fprintf(stderr, "usage: tessivo-cli COMMAND [ARGS...]\n\ncommands:\n");
    for (const auto& c : tessivo::cli::commands()) std::fprintf(stderr, "  %s\n", qPrintable(c.synopsis));
    return 2;
}

int main(int argc, char** argv) {
    // Text and painting need a GUI application; the CLI never opens a window.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The command's own arguments, taken before QGuiApplication removes the ones it knows
    // (it would swallow "--style", which the outline command uses).
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName("tessivo-cli");
    if (args.isEmpty() || args.first() == "--help" || args.first() == "-h") return usage();
    const QString name = args.takeFirst();
    for (const auto& c : tessivo::cli::commands())
        if (c.name == name) return c.run(args);
    std::fprintf(stderr, "tessivo-cli: unknown command '%s'\n", qPrintable(name));
    return usage();
}
