// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's live gesture values: plain observable holders, no rendering and no store access.
#include "live_interactions.h"

#include <QColor>

namespace tessivo {

QStringList StrokeWidthInteraction::regionIDStrings() const {
    QStringList ids;
    // QSet has no fixed iteration order, so sorting the string forms gives QML the same list for
    // the same set.
    for (const QUuid& id : regionIDs_) ids << id.toString(QUuid::WithoutBraces);
    ids.sort();
    return ids;
}

void StrokeWidthInteraction::setIsSubjectWidthCommitReady(bool ready) {
    // An equal value returns before emitting, so the signal marks only real changes.
    if (isSubjectWidthCommitReady_ == ready) return;
    isSubjectWidthCommitReady_ = ready;
    emit isSubjectWidthCommitReadyChanged();
}

// Starting a drag clears what an earlier one left: the width, the awaited generation and any
// pending commit. A stale commit can then not be taken during the new drag.
void StrokeWidthInteraction::begin(const QSet<QUuid>& regionIDs) {
    regionIDs_ = regionIDs;
    width_.reset();
    isActive_ = true;
    isAwaitingSubjectCommit_ = false;
    subjectCommitPreviewGeneration.reset();
    pendingSubjectWidthCommit.reset();
    // changed goes out before the ready flag is lowered, so its observers already see the new
    // regions and isActive.
    emit changed();
    setIsSubjectWidthCommitReady(false);
}

void StrokeWidthInteraction::beginForRegionStrings(const QStringList& regionIDs) {
    QSet<QUuid> ids;
    // A string that does not parse becomes a null QUuid, and duplicate ids collapse into one entry
    // of the set.
    for (const QString& id : regionIDs) ids.insert(QUuid::fromString(id));
    begin(ids);
}

void StrokeWidthInteraction::setLiveWidth(double width) {
    // A repeated width emits nothing. The first width after begin always emits, because begin
    // reset width_.
    if (width_ && *width_ == width) return;
    width_ = width;
    emit changed();
}

void StrokeWidthInteraction::awaitSubjectCommit(EditorStrokeStyle style, double width) {
    // The style and width wait here for takePendingSubjectWidth. width_ is set to the same final
    // width so the live outline draws it.
    pendingSubjectWidthCommit = std::make_pair(style, width);
    width_ = width;
    isActive_ = false;
    isAwaitingSubjectCommit_ = true;
    subjectCommitPreviewGeneration.reset();
    // A new uuid for every request lets QML tell one commit from the next, even when the width
    // repeats.
    subjectWidthCommitRequest_ = QUuid::createUuid();
    emit changed();
    setIsSubjectWidthCommitReady(false);
}

void StrokeWidthInteraction::reset() {
    regionIDs_.clear();
    width_.reset();
    isActive_ = false;
    isAwaitingSubjectCommit_ = false;
    subjectCommitPreviewGeneration.reset();
    pendingSubjectWidthCommit.reset();
    emit changed();
    setIsSubjectWidthCommitReady(false);
}

// Only the width is returned; the style is dropped with the pair. A second call returns an
// undefined QVariant.
QVariant StrokeWidthInteraction::takePendingSubjectWidth() {
    if (!pendingSubjectWidthCommit) return {};
    const double width = pendingSubjectWidthCommit->second;
    pendingSubjectWidthCommit.reset();
    setIsSubjectWidthCommitReady(false);
    return width;
}

void StrokeWidthInteraction::awaitPreviewAfter(int generation) {
    subjectCommitPreviewGeneration = generation;
    // The generation is always recorded. changed is emitted only when awaiting was off before, for
    // example after reset.
    if (!isAwaitingSubjectCommit_) {
        isAwaitingSubjectCommit_ = true;
        emit changed();
    }
}

bool StrokeWidthInteraction::isPreviewAwaitedBy(int generation) const {
    // The comparison is strict: with 5 awaited, 5 gives false and 6 gives true. The result is
    // false when no generation was recorded.
    return isAwaitingSubjectCommit_ && subjectCommitPreviewGeneration && generation > *subjectCommitPreviewGeneration;
}

void NubraTextScaleInteraction::setValue(const QVariant& value) {
    std::optional<double> next;
    if (value.isValid() && !value.isNull()) next = value.toDouble();
    // Two empty optionals compare equal, so clearing twice emits once.
    if (next == value_) return;
    value_ = next;
    emit valueChanged();
}

QVariant NubraTextColorInteraction::value() const {
    if (!value_) return QVariant();
    // The stored components are doubles; they are narrowed to float for QColor::fromRgbF.
    return QVariant(QColor::fromRgbF(float(value_->red), float(value_->green), float(value_->blue), float(value_->alpha)));
}

void NubraTextColorInteraction::setValue(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return setColor(std::nullopt);
    const QColor c = value.value<QColor>();
    setColor(TextOverlayColor{c.redF(), c.greenF(), c.blueF(), c.alphaF()});
}

void NubraTextColorInteraction::setColor(std::optional<TextOverlayColor> color) {
    // setColor is the one place value_ is written, so both setValue and clear emit only on a real
    // change.
    if (color == value_) return;
    value_ = color;
    emit valueChanged();
}

}  // namespace tessivo
