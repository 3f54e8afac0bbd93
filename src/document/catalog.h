#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// The sticker catalogue (built-in categories and the user's own stickers) and the frame thumbnail
// names; fixed data the panels and the store read.
#include "types.h"

#include <functional>

namespace tessivo {

// Built-in sticker names: prefix + "_" + n for n = 1 … count, n ≤ 9 written "0n" when leadingZero.
QStringList builtInStickerNames(const QString& prefix, int count, bool leadingZero);

// The built-in categories (y2k, letter, symbol, decoration, pixel), built once and shared.
const QList<StickerCategory>& builtInStickerCategories();

// The sticker panel's categories: "mine" (the user stickers, in order) followed by the built-ins.
QList<StickerCategory> stickerCategories(const QList<UserStickerAsset>& userStickers);

// Whether an image resource of that name exists (the resource lookup is injected).
using AssetExists = std::function<bool(const QString& name)>;

// Frame thumbnail: "Frame<n>_small" ("Frame0_small" for none), else the overlay "Frame<n>"
// (nothing for none). Empty when neither exists.
QString frameThumbnailName(PhotoFrameStyle style, const AssetExists& exists);

}  // namespace tessivo
