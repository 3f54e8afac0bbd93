#pragma once
// The shared pieces of tessivo-cli: the command registry each cmd_*.cpp adds itself to, and the
// helpers for writing images, failing with a message and formatting help texts.
#include <QImage>
#include <QStringList>
#include <functional>

namespace tessivo::cli {

// One sub-command of tessivo-cli. Each cmd_*.cpp registers its own with a static Registration.
struct Command {
    QString name;
    QString synopsis;  // one line for the usage text
    std::function<int(const QStringList& args)> run;  // args without the program and command name
    // The command's full usage for `tessivo-cli COMMAND --help`: synopsis, options and their valid
    // values. Printed as is.
    std::function<QString()> help;
};

struct Registration {
    explicit Registration(Command command);
};

const QList<Command>& commands();

// Why `path` cannot take an output file, empty when it can: output goes only to a new name in an
// existing folder or over a regular file (a link counts as what it points to). A folder, FIFO,
// device or socket is refused, so commands check their -o before any work.
QString outputFileProblem(const QString& path);

// Writes the image atomically in the format its file name says (PNG without a suffix; JPEG at
// quality 92 without alpha). Returns an error text, empty on success; a full disk says so.
QString writeImage(const QImage& image, const QString& path);

// Prints "tessivo-cli: <message>" to stderr and returns the exit code 1 (or `code`).
int fail(const QString& message, int code = 1);

// One help line per option: "  NAME VALUE  text", the texts lined up.
QString optionLines(const QList<QPair<QString, QString>>& optionsAndTexts);
// "a, b, c" wrapped to lines of about 100 characters, continuation lines indented by `indent`.
QString wrappedList(const QStringList& items, int indent);

}  // namespace tessivo::cli
