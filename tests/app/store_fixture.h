#pragma once
#include "app/preferences.h"
#include "app/tessivo_store.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace tessivo {

// Reaches the store's private field setters so tests can arrange a document directly.
class StoreTestAccess {
public:
    static void setSelectedRegionIDs(TessivoStore& s, const QSet<QUuid>& ids) { s.setSelectedRegionIDs(ids); }
    static void setSelectedStickerID(TessivoStore& s, QUuid id) { s.setSelectedStickerID(id); }
    static void setStage(TessivoStore& s, AppStage stage) { s.setStageField(stage); }
    static void setNubraEnabled(TessivoStore& s, bool on) { s.setIsNubraEnabled(on); }
    static void setNubraStyle(TessivoStore& s, NubraStyle style) { s.setNubraStyleField(style); }
    static void setHistory(TessivoStore& s, const QList<QImage>& images) { s.setHistory(images); }
    static void setTransitionImage(TessivoStore& s, const QImage& image) { s.setTransitionImage(image); }
};

// A store over a throw-away preferences file.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override { makeStore(); }
    void makeStore() {
        store.reset();
        preferences = std::make_unique<Preferences>(dir.filePath("prefs.ini"));
        store = std::make_unique<TessivoStore>(TessivoStore::Dependencies{preferences.get(), nullptr});
    }
    QTemporaryDir dir;
    std::unique_ptr<Preferences> preferences;
    std::unique_ptr<TessivoStore> store;
};

}  // namespace tessivo
