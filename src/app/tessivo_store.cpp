// SPDX-License-Identifier: GPL-3.0-or-later
// The store's construction and destruction, the toast, simple setters of camera and screen state,
// the document queries (colour keep, Nubra, selection, images to display, offered tools), and its
// keyed image cache.
#include "tessivo_store.h"

#include "analytics_client.h"
#include "preferences.h"
#include "render/assets/assets.h"

#include <QTimer>
#include <algorithm>

namespace tessivo {

// Re-storing a key moves it to the back of the order, so eviction follows when an entry was last
// stored; value() does not reorder. With a limit of 2, storing a, b, a, c leaves a and c: the
// second a gives order b, a, then c pushes b out.
void KeyedImageCache::insert(const QString& key, const QImage& image) {
    // With a limit of zero or below nothing is kept, and the eviction loop never runs against an
    // empty order list.
    if (limit_ <= 0) return;
    // Keeps each key in the order list once, so the list and the hash stay the same size.
    if (images_.contains(key)) order_.removeOne(key);
    images_.insert(key, image);
    order_.append(key);
    while (order_.size() > limit_) images_.remove(order_.takeFirst());
}

// Preferences must be set (asserted). The stage starts at the camera once a first capture has been
// completed, else at launch.
TessivoStore::TessivoStore(Dependencies dependencies, QObject* parent)
    : QObject(parent), preferences_(dependencies.preferences), analytics_(dependencies.analytics) {
    Q_ASSERT(preferences_);
    m_stage = preferences_->boolValue(Preferences::completedFirstCaptureKey) ? AppStage::camera : AppStage::launch;
    m_hasCompletedEntityGuide = preferences_->boolValue(Preferences::entityGuideCompletedKey);
    subjectRecognitionScheduler = std::make_unique<SerialExecutor>(QStringLiteral("SubjectRecognitionScheduler"));
    editorPreviewRenderScheduler = std::make_unique<SerialExecutor>(QStringLiteral("EditorPreviewRenderScheduler"));
    loadUserStickerLibrary();
    connectEditorSurface();
    // A photo on its way to the editor: the recogniser loads its model while the photo develops.
    connect(this, &TessivoStore::stageChanged, this, [this] {
        // The model is prepared only on entering the developing stage, not on every stage change.
        if (m_stage == AppStage::developing) prepareSubjectRecognition();
    });
}

// Cancelling the tasks first makes any result still arriving fail its token check. Cancelling the
// sticker token makes a running persistence remove what it wrote.
TessivoStore::~TessivoStore() {
    cancelTask(subjectOutputRenderTask);
    cancelTask(entityIdentificationTask);
    cancelTask(subjectThumbnailTask);
    cancelTask(subjectStickerPersistenceTask);
    cancelTask(manualSubjectStickerPersistenceTask);
    userStickerWorkCancellation.cancel();
    cancelTask(remoteConfigTask);
    cancelTask(previewRenderTask);
    cancelTask(subjectStrokePreviewBaseTask);
    // Running renders finish on their executors; their results find the store gone.
    editorPreviewRenderScheduler->waitForIdle();
    subjectRecognitionScheduler->waitForIdle();
}

// ---- Toasts -----------------------------------------------------------------------------------

int TessivoStore::toastDurationFor(const QString& key) {
    // The length is that of the text in the current language, not of the key. For example, 30
    // characters give 1400 + 70 × 10 = 2100 ms. Ten characters give 700, clamped up to 1400.
    // Eighty characters give 5600, clamped down to 5000.
    const auto characters = int(qtTrId(key.toUtf8().constData()).size());
    return std::clamp(toastDurationMs + toastMsPerCharacter * (characters - toastQuickCharacters), toastDurationMs, toastLongestMs);
}

void TessivoStore::showToast(const QString& key) {
    setToastMessageKey(key);
    setToastVisible(true);
    // A later toast does not cancel an earlier one's timer.
    afterDelay(this, toastDurationFor(key), [this] { hideToast(); });
}

void TessivoStore::hideToast() { setToastVisible(false); }

// ---- Small camera-side setters ------------------------------------------------------------------

void TessivoStore::setFlashMode(FlashMode mode) { setFlashModeField(mode); }
void TessivoStore::setShowFilterTray(bool show) { setShowFilterTrayField(show); }
// Opacity is kept within 0…1.
void TessivoStore::setScreenFlashOpacity(double opacity) { setScreenFlashOpacityField(std::clamp(opacity, 0.0, 1.0)); }
void TessivoStore::setShouldAnimateSavedPreview(bool value) { setShouldAnimateSavedPreviewField(value); }

// ---- Query helpers ----------------------------------------------------------------------------

bool TessivoStore::hasColorKeepContent() const { return !m_document.subjectMask.isNull() || !m_document.colorRegions.isEmpty(); }

// All three must hold: Nubra enabled, a style other than none, and a subject mask to apply it to.
bool TessivoStore::isNubraStyleActive() const {
    return m_isNubraEnabled && m_document.nubraStyle != NubraStyle::none && !m_document.subjectMask.isNull();
}

std::optional<ColorRegion> TessivoStore::firstSelectedRegion() const {
    // Returns the first region in document order that is selected, not the first one selected.
    for (const auto& region : m_document.colorRegions)
        if (m_selectedRegionIDs.contains(region.id)) return region;
    return std::nullopt;
}

namespace {
// The first non-null image of the list, or a null image when every one is null.
QImage firstAvailable(std::initializer_list<QImage> images) {
    for (const auto& image : images)
        if (!image.isNull()) return image;
    return {};
}
}  // namespace

// Prefers the reduced preview source, then the full photo, then the bundled sample images. The
// result is null when none of them loads.
QImage TessivoStore::displaySourceImage() const {
    if (!m_previewSourceImage.isNull()) return m_previewSourceImage;
    if (!m_sourceImage.isNull()) return m_sourceImage;
    return firstAvailable({Assets::image("sample_photo"), Assets::image("img2")});
}

// Unlike displaySourceImage, this skips the preview source and gives the full photo.
QImage TessivoStore::samplePhoto() const {
    if (!m_sourceImage.isNull()) return m_sourceImage;
    return firstAvailable({Assets::image("sample_photo"), Assets::image("img2")});
}

QList<int> TessivoStore::availableEditorToolValues() const {
    QList<int> values;
    // Tools are handed over as ints for the QML property offeredEditorTools.
    for (EditorTool tool : availableEditorTools(m_isNubraEnabled)) values << static_cast<int>(tool);
    return values;
}

// Resets every caption gesture flag, so the next change of any caption property records a fresh
// undo step.
void TessivoStore::clearCaptionCoalescingFlags() {
    nubraTextHasPushedSnapshot = false;
    nubraTextColorHasPushedSnapshot = false;
    nubraTextScaleHasPushedSnapshot = false;
    nubraTextLayoutWidthHasPushedSnapshot = false;
    nubraTextMoveHasPushedSnapshot = false;
}

// Writes a default caption through the part setter, bypassing editDocument and its undo-step
// recording.
void TessivoStore::resetCaption() { setTextOverlay(TextOverlay{}); }

}  // namespace tessivo
