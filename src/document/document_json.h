#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// The edited photo's document as JSON, for keeping an edit across runs: every part a user sets
// (filter, adjustments, regions, stickers, frame, outline, Nubra style, caption). The subjects and
// their masks are images and travel beside the JSON (the caller codes them); the derived images
// (subject mask, drawn outline, decoded user sticker images) are not kept.
#include "editor_document.h"

#include <QJsonObject>
#include <QString>
#include <optional>

namespace tessivo {

QJsonObject encodeDocumentJson(const EditorDocument& document);

struct DecodedDocument {
    std::optional<EditorDocument> document;  // none when the object is not a document
    QString error;                           // what is wrong otherwise
};
// Strict: a missing or wrong field fails the whole document (a half-read edit is not the user's).
// Numbers are checked for finiteness and clamped to the ranges the editor allows.
DecodedDocument decodeDocumentJson(const QJsonObject& object);

}  // namespace tessivo
