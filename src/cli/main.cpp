#include "cli.h"

#include "core/memory.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QSaveFile>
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

QString writeImage(const QImage& image, const QString& path) {
    QByteArray format = QFileInfo(path).suffix().toLower().toLatin1();
    if (format.isEmpty()) format = "png";
    if (!QImageWriter::supportedImageFormats().contains(format))
        return QStringLiteral("cannot write '%1' files (%2)").arg(QString::fromLatin1(format), path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    QImageWriter writer(&file, format);
    const bool jpeg = format == "jpg" || format == "jpeg";
    if (jpeg) writer.setQuality(92);
    if (!writer.write(jpeg ? image.convertToFormat(QImage::Format_RGB32) : image)) {
        file.cancelWriting();
        return QStringLiteral("cannot write %1: %2").arg(path, writer.errorString());
    }
    if (!file.commit()) return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    return {};
}

}  // namespace tessivo::cli

static int usage() {
    std::fprintf(stderr, "usage: tessivo-cli COMMAND [ARGS...]\n\ncommands:\n");
    for (const auto& c : tessivo::cli::commands()) std::fprintf(stderr, "  %s\n", qPrintable(c.synopsis));
    return 2;
}

int main(int argc, char** argv) {
    tessivo::keepLargeBuffersInProcess();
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
