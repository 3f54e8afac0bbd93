// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of photo import: failures keep the camera running and show the toast, imported photos come
// upright, and a photo given at start opens in the editor.
#include "app/photo_import.h"
#include "store_fixture.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QMutex>
#include <sys/stat.h>

using namespace tessivo;
using namespace std::chrono_literals;
using tessivo::test::gradientPhoto;
using tessivo::test::waitUntil;

namespace {

// Test double for the import's camera control that counts stop and start calls; running begins
// true, like a live camera, and each call flips it, so a test can check that the camera is running
// again after the import ends.
class FakeCamera : public ImportCameraControl {
public:
    int stops = 0, starts = 0;
    bool running = true;
    void stopCapture() override {
        ++stops;
        running = false;
    }
    void startCamera() override {
        ++starts;
        running = true;
    }
};

// Encodes the image in the given format into an in-memory byte array through a QBuffer. The
// transform is handed to the writer rather than applied to the pixels, so a reader that honours
// the file's orientation gets back a rotated image.
QByteArray encoded(const QImage& image, const char* format, QImageIOHandler::Transformations transform = {}) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setTransformation(transform);
    writer.write(image);
    return bytes;
}

// The warnings logged while it lives, from any thread.
class WarningLog {
public:
    // Sets active() before installing the handler, so the first warning already finds this log.
    // The handler is a lambda without captures, which lets it convert to the plain
    // QtMessageHandler function pointer, so it reaches the log through the static slot. Only one
    // WarningLog may live at a time, because a second one would take over the slot.
    WarningLog() {
        active() = this;
        previous_ = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
            // Only warnings are kept, and other messages are dropped here instead of being passed
            // on to previous_.
            if (type != QtWarningMsg) return;
            WarningLog* log = active();
            // Qt calls the handler on whichever thread logs, so lines_ is changed only under the
            // mutex.
            QMutexLocker lock(&log->mutex_);
            log->lines_ << message;
        });
    }
    // Puts the earlier handler back before clearing the slot, so the lambda is no longer installed
    // once active() becomes null.
    ~WarningLog() {
        qInstallMessageHandler(previous_);
        active() = nullptr;
    }
    // Returns a copy taken under the lock, so the caller can search it while other threads keep
    // logging.
    QStringList lines() {
        QMutexLocker lock(&mutex_);
        return lines_;
    }

private:
    // The function-local static is the single slot shared by the handler and the instance that
    // owns it.
    static WarningLog*& active() {
        static WarningLog* log = nullptr;
        return log;
    }
    QtMessageHandler previous_ = nullptr;
    QMutex mutex_;
    QStringList lines_;
};

// Before each test, puts the store on the camera stage, where an import starts, and builds a
// PhotoImport that works on the store and the fake camera.
class ImportTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        StoreTestAccess::setStage(*store, AppStage::camera);
        import = std::make_unique<PhotoImport>(store.get(), &camera);
    }
    // The spy is attached before importData, so a finish emitted during the call is not missed and
    // no wait is needed. Otherwise it waits up to 10 s. It returns the first argument of the first
    // emission, and a timeout also gives false.
    bool runImport(const std::optional<QByteArray>& data) {
        QSignalSpy finished(import.get(), &PhotoImport::importFinished);
        import->importData(data);
        if (finished.isEmpty() && !finished.wait(10000)) return false;
        return finished.first().first().toBool();
    }
    FakeCamera camera;
    std::unique_ptr<PhotoImport> import;
};

}  // namespace

// Input that is absent or empty fails before the camera is touched (0 stops). Bytes that go on to
// decoding stop the camera once (1 stop). In every case the camera ends up running, the toast is
// shown, and the store stays on the camera stage with no source image.
TEST_F(ImportTest, FailuresShowTheToastAndLeaveTheCameraRunning) {
    const struct {
        const char* name;
        std::optional<QByteArray> data;
        int stops;
    } cases[] = {
        {"the picker could not load the item", std::nullopt, 0},
        {"no data", QByteArray(), 0},
        {"not an image", QByteArray("%PDF-1.4 certainly not a photo"), 1},
        {"a truncated PNG", encoded(gradientPhoto(64, 64), "png").left(60), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fake and a hidden toast for each case, so the counts and toast checks belong to
        // that case only.
        camera = FakeCamera{};
        store->hideToast();
        EXPECT_FALSE(runImport(c.data));
        EXPECT_EQ(camera.stops, c.stops);
        EXPECT_TRUE(camera.running);
        EXPECT_EQ(store->toastMessageKey(), "media.import.failed");
        EXPECT_TRUE(store->toastVisible());
        EXPECT_EQ(store->stage(), AppStage::camera);
        EXPECT_TRUE(store->sourceImage().isNull()) << "nothing of a failed import reaches the store";
    }
}

// An 80x40 gradient saved as JPEG with Rotate90 comes in as 40x80. The camera is stopped once and
// not restarted because the editor follows. The first-capture preference stays unset because the
// photo did not come from the camera.
TEST_F(ImportTest, APhotoIsDecodedUprightAndAcceptedAsNotFromTheCamera) {
    const QImage photo = gradientPhoto(80, 40);
    ASSERT_TRUE(runImport(encoded(photo, "jpeg", QImageIOHandler::TransformationRotate90)));
    EXPECT_EQ(camera.stops, 1);
    EXPECT_EQ(camera.starts, 0);
    EXPECT_EQ(store->stage(), AppStage::developing);
    EXPECT_EQ(store->sourceImage().size(), QSize(40, 80)) << "the file's orientation is applied";
    EXPECT_FALSE(preferences->boolValue(Preferences::completedFirstCaptureKey));
    EXPECT_FALSE(store->toastVisible());
}

// The import clears selectedPhoto when it finishes, so selecting the same URL again starts a
// second import, giving two stops after two rounds. A path to a file that does not exist then
// finishes with false and the failure toast.
TEST_F(ImportTest, TheSelectionIsEmptiedSoTheSamePhotoImportsAgain) {
    const QString path = dir.filePath("picked.png");
    ASSERT_TRUE(gradientPhoto(120, 90).save(path));
    QSignalSpy finished(import.get(), &PhotoImport::importFinished);
    for (int round = 1; round <= 2; ++round) {
        import->setSelectedPhoto(QUrl::fromLocalFile(path));
        // isImporting is already true when the setter returns, so the work finishes later and is
        // waited for.
        EXPECT_TRUE(import->isImporting());
        ASSERT_TRUE(waitUntil([&] { return finished.count() == round; }));
        EXPECT_TRUE(finished.last().first().toBool());
        EXPECT_TRUE(import->selectedPhoto().isEmpty());
        EXPECT_FALSE(import->isImporting());
    }
    EXPECT_EQ(camera.stops, 2);
    EXPECT_EQ(store->sourceImage().size(), QSize(120, 90));

    import->setSelectedPhoto(QUrl::fromLocalFile(dir.filePath("vanished.png")));
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 3; }));
    EXPECT_FALSE(finished.last().first().toBool());
    EXPECT_EQ(store->toastMessageKey(), "media.import.failed");
}

// importPhotoFile takes a photo straight into the developing stage. A later junk file only shows
// the toast and leaves the 300x200 source in place.
TEST_F(ImportTest, OpeningAPhotoFileAtStartUp) {
    const QString path = dir.filePath("start.jpg");
    ASSERT_TRUE(gradientPhoto(300, 200).save(path));
    store->importPhotoFile(path);
    ASSERT_TRUE(waitUntil([&] { return !store->sourceImage().isNull(); }));
    EXPECT_EQ(store->stage(), AppStage::developing);
    EXPECT_EQ(store->sourceImage().size(), QSize(300, 200));

    QFile junk(dir.filePath("junk.jpg"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("junk");
    junk.close();
    store->importPhotoFile(junk.fileName());
    ASSERT_TRUE(waitUntil([&] { return store->toastVisible(); }));
    EXPECT_EQ(store->toastMessageKey(), "media.import.failed");
    EXPECT_EQ(store->sourceImage().size(), QSize(300, 200)) << "the open photo stays";
}

// A photo that cannot be opened shows the toast, and the log says which file and why; a FIFO or a
// device that never ends is refused without being read.
TEST_F(ImportTest, APhotoThatCannotBeOpenedIsNamedInTheLogWithTheReason) {
    const QString fifo = dir.filePath("f.jpg"), junk = dir.filePath("junk.jpg");
    // A named pipe with no writer: opening it for reading would block, so the toast appears only
    // if the import refuses it by its file type.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("junk");
    file.close();
    const struct {
        QString path;
        const char* reason;
    } cases[] = {
        {fifo, "not a regular file"},
        {QStringLiteral("/dev/zero"), "not a regular file"},
        {junk, "not an image"},
        {dir.filePath("missing.jpg"), "no such file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // A new log for each case, so only this case's warnings are searched. It is destroyed at
        // the end of the iteration, which restores the earlier handler.
        WarningLog log;
        store->hideToast();
        store->importPhotoFile(c.path);
        ASSERT_TRUE(waitUntil([&] { return store->toastVisible(); }));
        EXPECT_EQ(store->toastMessageKey(), "media.import.failed");
        const QStringList lines = log.lines();
        // A line counts only if it names both the path and the reason.
        const bool named = std::any_of(lines.begin(), lines.end(), [&](const QString& line) {
            return line.contains(c.path) && line.contains(QLatin1String(c.reason));
        });
        EXPECT_TRUE(named) << lines.join('\n').toStdString();
    }
}
