#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// The shared pieces of tessivo-cli: the command registry each cmd_*.cpp adds itself to, and the
// helpers for writing output files, failing with a message and formatting help texts.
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

// Why `path` cannot take an output file, empty when it can: output goes only to a name in an
// existing folder that is free or holds a regular file or a symbolic link (a link is never followed:
// it is a name like a file). A folder, FIFO, device or socket is refused, so commands check their -o
// before any work.
QString outputFileProblem(const QString& path);

// What is done when an output's name is taken: the output goes to a free name beside it
// ("a-2.png", "a-3.png", …), or it replaces what has the name (--overwrite): a regular file, or a
// link as the link itself, never what it points to.
enum class ExistingOutput { keep, replace };

struct WrittenOutput {
    QString path;   // the name written (another than the one asked for when that was taken), empty on failure
    QString error;  // empty on success
};

// Writes `bytes` as a whole file: to a hidden temporary file in the folder first, then under its
// name, so no output name ever shows a partial file. A full disk says so.
WrittenOutput writeOutputFile(const QByteArray& bytes, const QString& path, ExistingOutput existing);

// Encodes the image in the format its file name says (PNG without a suffix; JPEG at quality 92
// without alpha) and writes it as writeOutputFile does.
WrittenOutput writeImage(const QImage& image, const QString& path, ExistingOutput existing);

// `path`, or the first of "<base>-2.<suffix>", "<base>-3.<suffix>", … that nothing on the disk has
// (a dangling link counts) and that `alsoTaken` does not claim.
QString freeOutputName(const QString& path, const std::function<bool(const QString&)>& alsoTaken = {});

// Prints "wrote NAME (ASKED exists; --overwrite replaces it)" when the output went to another name.
void noteOtherName(const QString& asked, const WrittenOutput& written);

// The switch every writing command takes.
inline const QString overwriteOption = QStringLiteral("--overwrite");
inline const QString overwriteHelp = QStringLiteral("replace an output file that exists (a link is replaced itself, never what it points\n"
                                                    "to); without it a taken name gets a free one beside it (a-2.png), which is printed");

// Prints "tessivo-cli: <message>" to stderr and returns the exit code 1 (or `code`).
int fail(const QString& message, int code = 1);

// Splits a command's arguments where "--" ends its options: what comes after is never an option.
struct SplitArguments {
    QStringList options;     // before "--"
    QStringList positional;  // after it
};
SplitArguments splitAtEndOfOptions(const QStringList& args);

// One help line per option: "  NAME VALUE  text", the texts lined up.
QString optionLines(const QList<QPair<QString, QString>>& optionsAndTexts);
// "a, b, c" wrapped to lines of about 100 characters, continuation lines indented by `indent`.
QString wrappedList(const QStringList& items, int indent);

}  // namespace tessivo::cli
