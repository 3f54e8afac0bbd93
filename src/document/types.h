#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// The document's value types: adjustments, colour regions, stickers, subjects, the caption and its
// colour, each with its ranges and limits.
#include "enums.h"
#include "photo_adjustments.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QSizeF>
#include <QUuid>
#include <array>
#include <optional>

namespace tessivo {

struct TextOverlayColor {
    double red = 0, green = 0, blue = 0, alpha = 1;
    bool operator==(const TextOverlayColor&) const = default;
    static TextOverlayColor defaultColor() { return {}; }
};

// The caption.
struct TextOverlay {
    static constexpr int maximumLength = 180;
    static constexpr double minimumScale = 0.55, maximumScale = 2.8;
    static constexpr double minimumLayoutWidth = 0.1, maximumLayoutWidth = 0.9;
    static constexpr double minimumPosition = -0.25, maximumPosition = 1.25;

    QString content;
    bool isVisible = true;
    TextOverlayColor color;
    NubraTextFont font = NubraTextFont::reenie;
    double scale = 1.0;
    double layoutWidth = 0.36;
    TextOverlayAlignment alignment = TextOverlayAlignment::center;
    std::optional<QPointF> position;

    void setScale(double value);
    void setLayoutWidth(double value);
    void setPosition(QPointF value);  // clamps each axis
    bool operator==(const TextOverlay&) const = default;
};

// At most `maximumCharacters` user-perceived characters of `text`, never splitting one.
QString truncatedToCharacters(const QString& text, int maximumCharacters);

// A colour-keep region cut by a decorative shape.
struct ColorRegion {
    QUuid id = QUuid::createUuid();
    SelectiveShape shape = SelectiveShape::shape2;
    QPointF center{0.5, 0.5};
    QSizeF size{0.4, 0.4};
    double rotation = 0;  // radians
    bool showStroke = true;
    EditorStrokeStyle strokeStyle = EditorStrokeStyle::dash;
    double strokeWidth = 0.32;
    bool operator==(const ColorRegion&) const = default;
};

// A user cut-out sticker record.
struct UserStickerAsset {
    QUuid id;
    QString imageFileName;
    QString thumbnailFileName;
    QDateTime createdAt;
    int pixelWidth = 0;
    int pixelHeight = 0;
    bool operator==(const UserStickerAsset&) const = default;
};

// What a placed sticker shows: exactly one of the two is set.
struct StickerKind {
    std::optional<QString> builtInAssetName;
    std::optional<UserStickerAsset> userSticker;

    static StickerKind builtIn(const QString& name) { return {name, std::nullopt}; }
    static StickerKind user(const UserStickerAsset& asset) { return {std::nullopt, asset}; }
    // "user-<uuid>" or "built-in-<name>" ("built-in-missing" without a name).
    QString identity() const;
    bool operator==(const StickerKind&) const = default;
};

// A placed sticker.
struct PhotoSticker {
    QUuid id = QUuid::createUuid();
    StickerKind kind;
    QImage imageOverride;  // decoded user sticker image; null when none
    QPointF center{0.5, 0.5};
    double scale = 0.3;     // longer side as a fraction of the photo width
    double rotation = 0;    // radians
    bool operator==(const PhotoSticker& o) const {
        return id == o.id && kind == o.kind && imageOverride.cacheKey() == o.imageOverride.cacheKey() && center == o.center &&
               scale == o.scale && rotation == o.rotation;
    }
};

struct StickerCategory {
    QString id;
    QString title;
    QList<StickerKind> stickers;
};

// Cells of a subject's coarse hit-test grid, one byte per cell, row-major.
struct SubjectHitTestMask {
    QByteArray pixels;
    int width = 0;
    int height = 0;
    static constexpr int hitThreshold = 96;
    bool hits(QPointF normalizedPoint) const;
};

// A subject found in the photo.
struct DetectedSubject {
    QUuid id = QUuid::createUuid();
    QImage mask;          // grey, white = subject
    QRectF bounds;        // normalised
    QImage thumbnail;     // null when none
    SubjectHitTestMask hitTestMask;
    bool operator==(const DetectedSubject& o) const { return id == o.id && mask.cacheKey() == o.mask.cacheKey(); }
};

// The preferred languages and region of the platform, injectable in tests.
struct LocaleInfo {
    QStringList preferredLanguages;  // BCP 47 tags, most preferred first ("zh-Hans-CN", "en-US")
    QString currentRegion;           // the current locale's region code ("CN", "US"), may be empty
    static LocaleInfo system();
};

bool isChineseLocale(const LocaleInfo& locale);
// The caption font picker's order: `reenie` last in a Chinese locale, first otherwise.
QList<NubraTextFont> fontPickerOrder(const LocaleInfo& locale);

}  // namespace tessivo
