// SPDX-License-Identifier: GPL-3.0-or-later
// The app on the desktop: the desktop entry offers only photo types the decoder reads, the app id
// and window icon, one app per user (a second launch hands its photos over), and photos arriving by
// name, drop or paste going through the import, behind the retake question while an edit is open.
#include "app/preferences.h"
#include "app/tessivo_store.h"
#include "core/tasks.h"
#include "render/io/photo_decoding.h"
#include "test_support.h"
#include "ui/desktop/desktop_identity.h"
#include "ui/desktop/instance_channel.h"
#include "ui/desktop/photo_intake.h"
#include "ui/root_window.h"

#include <QBuffer>
#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMimeData>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <atomic>

using namespace tessivo;
using tessivo::test::waitUntil;

namespace {

// How many photos a hand-over of `photos` leaves out.
int leftOutOf(const QStringList& photos) {
    int leftOut = 0;
    InstanceChannel::handOverMessage(photos, &leftOut);
    return leftOut;
}

QString desktopEntryValue(const QString& key) {
    QFile file(QStringLiteral(TESSIVO_DESKTOP_ENTRY));
    if (!file.open(QIODevice::ReadOnly)) return {};
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith(key.toUtf8() + '=')) return QString::fromUtf8(line.mid(key.size() + 1)).trimmed();
    return {};
}

}  // namespace

// A type the entry offers that the decoder cannot read would make "Open with Tessivo" fail on it.
TEST(DesktopEntry, OffersOnlyPhotoTypesTheDecoderReads) {
    const QStringList types = desktopEntryValue("MimeType").split(QLatin1Char(';'), Qt::SkipEmptyParts);
    ASSERT_FALSE(types.isEmpty()) << "no MimeType in " << TESSIVO_DESKTOP_ENTRY;
    EXPECT_TRUE(types.contains("image/jpeg") && types.contains("image/png"));
    const QList<QByteArray> readable = QImageReader::supportedMimeTypes();
    for (const QString& type : types) {
        SCOPED_TRACE(type.toStdString());
        EXPECT_TRUE(readable.contains(type.toLatin1())) << "the decoder has no reader for it";
        // Where Qt can also write the type, a small photo of it goes through the photo decoder.
        const QList<QByteArray> formats = QImageWriter::imageFormatsForMimeType(type.toLatin1());
        if (formats.isEmpty()) continue;
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(QImageWriter(&buffer, formats.first()).write(tessivo::test::gradientPhoto(24, 16)));
        const DecodeResult decoded = decodePhoto(data);
        EXPECT_TRUE(decoded.ok()) << decoded.error.toStdString();
        EXPECT_EQ(decoded.image.size(), QSize(24, 16));
    }
    EXPECT_EQ(desktopEntryValue("Icon"), applicationId());
}

TEST(DesktopIdentity, NamesTheDesktopEntryAndSetsTheWindowIcon) {
    applyDesktopIdentity();
    EXPECT_EQ(applicationId(), QStringLiteral("app.tessivo.Tessivo"));
    EXPECT_EQ(QGuiApplication::desktopFileName(), applicationId());
    const QIcon icon = QGuiApplication::windowIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_TRUE(icon.availableSizes().contains(QSize(48, 48)));
    const QImage small = icon.pixmap(QSize(48, 48)).toImage();
    EXPECT_GT(qAlpha(small.pixel(24, 24)), 200) << "the icon is empty in the middle";
}

TEST(DesktopIdentity, TakesPhotoNamesAndFileUrls) {
    QTemporaryDir dir;
    const QString cwdRelative = QStringLiteral("photo.jpg");
    const QStringList paths = photoPathsFromArguments({dir.filePath("a.jpg"), "file://" + dir.filePath("b%20c.png"), cwdRelative});
    ASSERT_EQ(paths.size(), 3);
    EXPECT_EQ(paths[0], dir.filePath("a.jpg"));
    EXPECT_EQ(paths[1], dir.filePath("b c.png"));
    EXPECT_TRUE(QFileInfo(paths[2]).isAbsolute());
    const char* help[] = {"tessivo", "--stage", "editor", "--version"};
    EXPECT_TRUE(asksForHelpOrVersion(4, const_cast<char**>(help)));
    const char* plain[] = {"tessivo", "photo.jpg"};
    EXPECT_FALSE(asksForHelpOrVersion(2, const_cast<char**>(plain)));
}

// The first app listens; a later launch's photos reach it and the launch learns they did. A socket
// left behind by an app that ended does not stop the next one from listening.
TEST(InstanceChannel, HandsALaunchsPhotosToTheRunningApp) {
    QTemporaryDir dir;
    const QString path = dir.filePath("tessivo.socket");
    EXPECT_EQ(InstanceChannel::handOver(path, {"/x.jpg"}, 500), InstanceChannel::HandOver::noServer) << "nothing listens yet";

    InstanceChannel running(path);
    ASSERT_EQ(running.claim({}), InstanceChannel::Role::primary);
    QStringList received;
    int messages = 0;
    QObject::connect(&running, &InstanceChannel::photosReceived, [&](const QStringList& photos) {
        received = photos;
        ++messages;
    });
    // The launch blocks while it waits for the answer, so it runs on a worker.
    auto handed = std::make_shared<std::atomic<int>>(-1);
    runDetached(TaskPriority::userInitiated, [path, handed] {
        *handed = InstanceChannel::handOver(path, {"/p/a.jpg", "/p/b c.png"}) == InstanceChannel::HandOver::delivered ? 1 : 0;
    });
    ASSERT_TRUE(waitUntil([&] { return *handed != -1 && messages == 1; }));
    EXPECT_EQ(*handed, 1);
    EXPECT_EQ(received, QStringList({"/p/a.jpg", "/p/b c.png"}));

    // A garbled message is dropped without an answer and without a signal.
    auto garbled = std::make_shared<std::atomic<int>>(-1);
    runDetached(TaskPriority::userInitiated, [path, garbled] {
        QLocalSocket socket;
        socket.connectToServer(path);
        socket.waitForConnected(2000);
        socket.write("not json\n");
        socket.waitForBytesWritten(2000);
        socket.waitForReadyRead(1000);
        *garbled = socket.readAll().isEmpty() ? 1 : 0;
    });
    ASSERT_TRUE(waitUntil([&] { return *garbled != -1; }));
    EXPECT_EQ(*garbled, 1);
    EXPECT_EQ(messages, 1);

    auto claimed = std::make_shared<std::atomic<int>>(-1);
    runDetached(TaskPriority::userInitiated, [path, claimed] {
        InstanceChannel second(path);
        *claimed = int(second.claim({"/p/c.jpg"}));
    });
    ASSERT_TRUE(waitUntil([&] { return *claimed != -1 && messages == 2; }));
    EXPECT_EQ(*claimed, int(InstanceChannel::Role::handedOver));
    EXPECT_EQ(received, QStringList({"/p/c.jpg"}));

    // A leftover file where the socket was.
    const QString stale = dir.filePath("stale.socket");
    QFile leftover(stale);
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();
    InstanceChannel next(stale);
    EXPECT_EQ(next.claim({}), InstanceChannel::Role::primary);
}

// A launch with more photos than one message holds (4500 long paths, over 1 MiB) hands over the first
// ones that fit; the running app takes them and keeps its socket, so the next launch reaches it too.
TEST(InstanceChannel, AnOversizedHandOverIsCutToTheFirstPhotosAndTheRunningAppKeepsItsSocket) {
    QTemporaryDir dir;
    const QString path = dir.filePath("tessivo.socket");
    QStringList many;
    for (int i = 0; i < 4500; ++i) many << QStringLiteral("/home/someone/Pictures/%1/%2.jpg").arg(QString(200, QChar('d'))).arg(i);

    int leftOut = -1;
    const QByteArray message = InstanceChannel::handOverMessage(many, &leftOut);
    EXPECT_LE(message.size(), InstanceChannel::maximumMessageBytes);
    EXPECT_GT(leftOut, 0);
    EXPECT_LT(leftOut, many.size());
    EXPECT_EQ(InstanceChannel::handOverMessage(many.mid(0, 3), &leftOut).size(),
              QJsonDocument(QJsonObject{{"photos", QJsonArray::fromStringList(many.mid(0, 3))}}).toJson(QJsonDocument::Compact).size() + 1);
    EXPECT_EQ(leftOut, 0);

    InstanceChannel running(path);
    ASSERT_EQ(running.claim({}), InstanceChannel::Role::primary);
    QList<QStringList> received;
    QObject::connect(&running, &InstanceChannel::photosReceived, [&](const QStringList& photos) { received << photos; });
    for (const QStringList& photos : {many, QStringList{"/p/next.jpg"}}) {
        auto claimed = std::make_shared<std::atomic<int>>(-1);
        runDetached(TaskPriority::userInitiated, [path, photos, claimed] {
            InstanceChannel launch(path);
            *claimed = int(launch.claim(photos));
        });
        const qsizetype before = received.size();
        ASSERT_TRUE(waitUntil([&] { return *claimed != -1 && received.size() == before + 1; }));
        EXPECT_EQ(*claimed, int(InstanceChannel::Role::handedOver));
    }
    ASSERT_EQ(received.size(), 2);
    ASSERT_GT(received[0].size(), 0);
    EXPECT_EQ(received[0], many.mid(0, received[0].size())) << "the first photos, in order";
    EXPECT_EQ(received[0].size() + leftOutOf(many), many.size());
    EXPECT_EQ(received[1], QStringList{"/p/next.jpg"});
}

// The channel cuts off a sender that goes past the message limit without ending its line, takes
// nothing from it, and serves the next launch.
TEST(InstanceChannel, CutsOffASenderPastTheMessageLimit) {
    QTemporaryDir dir;
    const QString path = dir.filePath("tessivo.socket");
    InstanceChannel running(path);
    ASSERT_EQ(running.claim({}), InstanceChannel::Role::primary);
    int messages = 0;
    QObject::connect(&running, &InstanceChannel::photosReceived, [&](const QStringList&) { ++messages; });

    auto cutOff = std::make_shared<std::atomic<int>>(-1);
    runDetached(TaskPriority::userInitiated, [path, cutOff] {
        QLocalSocket socket;
        socket.connectToServer(path);
        if (!socket.waitForConnected(5000)) {
            *cutOff = 0;
            return;
        }
        // A line that never ends: the limit's worth and more, in pieces.
        const QByteArray piece = "{\"photos\": [\"" + QByteArray(64 * 1024, 'x');
        for (qint64 sent = 0; sent <= InstanceChannel::maximumMessageBytes + piece.size() && socket.state() == QLocalSocket::ConnectedState;
             sent += piece.size()) {
            socket.write(piece);
            socket.waitForBytesWritten(5000);
        }
        const bool closed = socket.state() == QLocalSocket::UnconnectedState || socket.waitForDisconnected(10000);
        *cutOff = closed && socket.readAll().isEmpty() ? 1 : 0;
    });
    ASSERT_TRUE(waitUntil([&] { return *cutOff != -1; }, std::chrono::seconds(30)));
    EXPECT_EQ(*cutOff, 1);
    EXPECT_EQ(messages, 0);

    auto handed = std::make_shared<std::atomic<int>>(-1);
    runDetached(TaskPriority::userInitiated, [path, handed] { *handed = int(InstanceChannel::handOver(path, {"/p/a.jpg"})); });
    ASSERT_TRUE(waitUntil([&] { return *handed != -1 && messages == 1; }));
    EXPECT_EQ(*handed, int(InstanceChannel::HandOver::delivered));
}

// Something that listens at the socket but does not acknowledge (an app busy or of another kind)
// keeps its socket: the launch neither removes it nor takes its place.
TEST(InstanceChannel, ALaunchNeverRemovesASocketThatAnswers) {
    QTemporaryDir dir;
    const QString path = dir.filePath("tessivo.socket");
    QLocalServer silent;
    ASSERT_TRUE(silent.listen(path));
    auto claimed = std::make_shared<std::atomic<int>>(-1);
    runDetached(TaskPriority::userInitiated, [path, claimed] {
        InstanceChannel launch(path);
        *claimed = int(launch.claim({"/p/a.jpg"}));
    });
    ASSERT_TRUE(waitUntil([&] { return *claimed != -1; }, std::chrono::seconds(30)));
    EXPECT_EQ(*claimed, int(InstanceChannel::Role::unanswered));
    EXPECT_TRUE(QFileInfo::exists(path));
    // The socket file is still the silent server's: a new connection reaches it.
    QLocalSocket probe;
    probe.connectToServer(path);
    EXPECT_TRUE(probe.waitForConnected(5000));
    EXPECT_TRUE(silent.waitForNewConnection(5000));
}

namespace {

// The root window over a store with throw-away preferences, and photos on disk.
class PhotoIntakeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }
    void SetUp() override {
        preferences = std::make_unique<Preferences>(dir.filePath("prefs.ini"));
        store = std::make_unique<TessivoStore>(TessivoStore::Dependencies{preferences.get(), nullptr});
        engine = std::make_unique<QQmlApplicationEngine>();
        ASSERT_TRUE(loadRootWindow(*engine, *store));
        window = qobject_cast<QQuickWindow*>(engine->rootObjects().first());
        ASSERT_TRUE(window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        intake = window->findChild<PhotoIntake*>("photoIntake");
        ASSERT_TRUE(intake);
        root = window->contentItem()->childItems().first();
    }
    QString photo(const QString& name, QSize size) {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(tessivo::test::gradientPhoto(size.width(), size.height()).save(path));
        return path;
    }
    bool developed(QSize size) {
        return waitUntil([&] { return store->stage() == AppStage::developing && store->sourceImage().size() == size; });
    }

    QTemporaryDir dir;
    std::unique_ptr<Preferences> preferences;
    std::unique_ptr<TessivoStore> store;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow* window = nullptr;
    PhotoIntake* intake = nullptr;
    QQuickItem* root = nullptr;
};

}  // namespace

TEST_F(PhotoIntakeTest, OpensTheFirstPhotoAndNamesTheOthers) {
    const QString first = photo("first.png", {320, 240});
    intake->openFiles({first, dir.filePath("second.jpg"), dir.filePath("third.png")});
    EXPECT_EQ(store->toastMessageKey(), PhotoIntake::notOpenedToastKey);
    EXPECT_EQ(intake->notOpenedNames(), QStringLiteral("second.jpg, third.png"));
    // The toast shows the names.
    tessivo::test::spin(std::chrono::milliseconds(50));
    auto* toast = root->findChild<QQuickItem*>("toast");
    ASSERT_TRUE(toast);
    EXPECT_EQ(toast->property("argument").toString(), QStringLiteral("second.jpg, third.png"));
    EXPECT_TRUE(developed({320, 240}));
    // A file that is no photo ends in the import's toast. (Opened while the first photo develops it
    // would wait for it and then ask the retake question: that photo is put away first.)
    store->resetToCamera();
    intake->openFiles({dir.filePath("missing.jpg")});
    EXPECT_TRUE(waitUntil([&] { return store->toastMessageKey() == QStringLiteral("media.import.failed"); }));
    EXPECT_TRUE(toast->property("argument").toString().isEmpty());
}

// While an edit is open a photo waits for the retake question; cancelling keeps the edit, confirming
// opens the new photo.
TEST_F(PhotoIntakeTest, AsksBeforeReplacingAnOpenEdit) {
    store->acceptPhoto(tessivo::test::gradientPhoto(400, 300), false);
    ASSERT_TRUE(waitUntil([&] { return store->isEditorReady(); }));
    store->openEditor();
    ASSERT_EQ(store->stage(), AppStage::editor);
    const QString next = photo("next.png", {200, 100});

    intake->openFiles({next});
    EXPECT_TRUE(intake->hasPendingPhoto());
    EXPECT_TRUE(root->property("showRetakeConfirmation").toBool());
    tessivo::test::spin(std::chrono::milliseconds(300));
    EXPECT_EQ(store->stage(), AppStage::editor);
    EXPECT_EQ(store->sourceImage().size(), QSize(400, 300));

    intake->cancelPending();
    root->setProperty("showRetakeConfirmation", false);  // the prompt closes, as its Cancel does
    EXPECT_FALSE(intake->hasPendingPhoto());
    EXPECT_EQ(store->stage(), AppStage::editor);

    intake->openFiles({next});
    intake->confirmPending();
    EXPECT_TRUE(developed({200, 100}));
}

TEST_F(PhotoIntakeTest, PastesImageDataButNotText) {
    auto* text = new QMimeData;
    text->setText("hello");
    QGuiApplication::clipboard()->setMimeData(text);
    EXPECT_FALSE(intake->pasteFromClipboard());
    EXPECT_EQ(store->stage(), AppStage::launch);

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(tessivo::test::gradientPhoto(150, 90).save(&buffer, "PNG"));
    auto* image = new QMimeData;
    image->setData("image/png", png);
    QGuiApplication::clipboard()->setMimeData(image);
    // Ctrl+V on the window.
    QTest::keyClick(window, Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(developed({150, 90}));
}

TEST_F(PhotoIntakeTest, OpensAPhotoDroppedOnTheWindow) {
    const QString dropped = photo("dropped.png", {90, 60});
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(dropped)});
    const QPoint at(196, 400);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
    EXPECT_TRUE(developed({90, 60}));

    // Dragging text or a web address over the window is refused.
    QMimeData web;
    web.setUrls({QUrl("https://example.com/a.jpg")});
    QDragEnterEvent refused(at, Qt::CopyAction, &web, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &refused);
    EXPECT_FALSE(refused.isAccepted());
}
