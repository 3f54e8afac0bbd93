#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// The store fixtures of the app tests: subjects made from a mask, and fixtures with a fresh store and
// with a photo open in the editor (the store's private parts are reached through StoreTestAccess).
#include "app/preferences.h"
#include "app/tessivo_store.h"
#include "app/tessivo_store_test_access.h"
#include "render/masks/mask_analysis.h"

#include "test_support.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace tessivo {

// A subject whose mask, bounds and hit-test grid come from one grey mask (width a multiple of 4).
inline DetectedSubject makeSubject(const QImage& mask) {
    DetectedSubject subject;
    subject.mask = mask;
    subject.bounds = maskBounds(mask);
    subject.hitTestMask.width = mask.width();
    subject.hitTestMask.height = mask.height();
    subject.hitTestMask.pixels = QByteArray(reinterpret_cast<const char*>(mask.constBits()), mask.width() * mask.height());
    return subject;
}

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

// A store showing the editor for a real photo, with its first preview rendered.
class EditorStoreTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        openEditor(test::gradientPhoto(1600, 1200));
    }
    void openEditor(const QImage& photo) {
        store->acceptPhoto(photo, false);
        ASSERT_TRUE(test::waitUntil([&] { return store->isEditorReady(); }));
        store->openEditor();
        ASSERT_EQ(store->stage(), AppStage::editor);
        // Automatic recognition starts 150 ms after the editor opens; let it finish first.
        ASSERT_TRUE(test::waitUntil([&] { return StoreTestAccess::subjectsSettled(*store); }));
        ASSERT_TRUE(settle());
    }
    // Waits until no preview render is pending and the preview exists.
    bool settle() {
        return test::waitUntil([&] {
            return !StoreTestAccess::pendingEditorPreviewSignature(*store) && !store->editorPreviewImage().isNull() &&
                   !StoreTestAccess::subjectOutputRenderRunning(*store);
        });
    }
    int undoDepth() const { return int(store->editorSnapshots().size()); }
};

}  // namespace tessivo
