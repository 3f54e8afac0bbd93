#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// Turning found subjects into the user's own stickers: the cut-out and thumbnail of each subject are
// made and PNG-encoded first, without any lock, and only then written to the sticker library.
#include "core/tasks.h"
#include "document/types.h"
#include "document/user_sticker_library.h"

#include <QImage>
#include <QList>

namespace tessivo {

// Longest side of a thumbnail derived from a cut-out.
inline constexpr int userStickerThumbnailSide = 160;

// The cut-out (`subjectCrop` of the subject's bounds, at most 1024 pixels) and thumbnail of each subject,
// PNG-encoded, in order. A subject without a cut-out is skipped; the subject's own thumbnail is used when
// it has one, else the cut-out reduced to 160 pixels on its longer side. Stops taking subjects once
// `cancel` is set. Safe on any thread.
QList<EncodedUserSticker> encodeSubjectStickers(const QList<DetectedSubject>& subjects, const QImage& source,
                                                const CancellationToken& cancel);

// encodeSubjectStickers, then the library's addEncodedStickers: the new assets in creation order, or
// nothing on failure or cancellation (no file of the run is left behind).
QList<UserStickerAsset> persistSubjectStickers(const UserStickerLibrary& library, const QList<DetectedSubject>& subjects,
                                               const QImage& source, const CancellationToken& cancel);

}  // namespace tessivo
