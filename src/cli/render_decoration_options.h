#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// The render command's decoration options as a table of name, value, apply function and help text,
// so that parsing and --help come from one list.
#include "render/composition/composition_input.h"

#include <QList>
#include <QString>
#include <functional>

namespace tessivo::cli {

// The render command's decoration options: frame, stickers, caption, Nubra style and subject mask.
struct DecorationOption {
    QString name;       // "--frame"
    QString valueName;  // "NAME"
    // Applies the value to the composition; returns an error text, empty when fine.
    std::function<QString(const QString& value, EditorCompositionInput& input)> apply;
    QString help;  // what the option does and its valid values, for --help
};

const QList<DecorationOption>& decorationOptions();

}  // namespace tessivo::cli
