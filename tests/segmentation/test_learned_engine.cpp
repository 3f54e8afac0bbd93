// SPDX-License-Identifier: GPL-3.0-or-later
// The learned engine: the model conversion (a small fp16 graph made here converts and answers like its
// fp32 twin, at sizes other than the traced one), the chunk check, the choice of engine, a bad or
// truncated model file (and libtorch's refusal of files that are not the network, with OpenCV's DNN
// module serving instead), the sha256 check of the installed model (a damaged copy refused with the
// reason, the classical engine answering; a model installed while the recogniser runs taken up), the
// map's instances and strokes; and, when the real model is installed, its pinned sha256, the cup of
// the classical engine's fixture and the same map from both runtimes.
#include "segmentation/classical_segmentation.h"
#include "segmentation/foreground_instance_engine.h"
#include "segmentation/interactive_subject_segmenter.h"
#include "segmentation/learned_segmentation.h"
#include "segmentation/salient_model.h"
#include "segmentation/salient_model_check.h"
#include "segmentation/subject_recognition.h"
#include "segmentation/subject_recognizer.h"
#include "recognition_sizes.h"
#include "test_support.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

using namespace tessivo;
using tessivo::test::ScopedEnv;

namespace {

const QString kPython = QStringLiteral("/usr/bin/python3");
// sourcePath and fixture build absolute paths from compile-time roots, so the tests find the
// scripts and photos whatever folder they are run from.
QString sourcePath(const char* relative) { return QStringLiteral(TESSIVO_SOURCE_TREE "/") + QLatin1String(relative); }
QString fixture(const char* name) { return QStringLiteral(TESSIVO_SEGMENTATION_FIXTURES "/") + QLatin1String(name); }

// The result of one interpreter run. An exit code of -1 stands for a run that did not end
// normally, so it never passes a check for 0. The standard-error text is kept for the failure
// messages of the assertions.
struct ScriptRun {
    int exitCode = -1;
    QString err;
};
// Runs the interpreter with the given arguments and waits up to 120 seconds. A crashed run reports
// -1 instead of whatever exit code QProcess holds, and everything the script wrote to standard
// error is returned for diagnostics.
ScriptRun python(const QStringList& args) {
    QProcess process;
    process.start(kPython, args);
    process.waitForFinished(120000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, QString::fromUtf8(process.readAllStandardError())};
}

// Both modules are imported in one script, so the result is true only when both import without
// error.
bool pythonHasOnnx() { return python({QStringLiteral("-c"), QStringLiteral("import onnx, numpy")}).exitCode == 0; }

// Intersection over union of two masks, each thresholded at 128. The first mask is scaled to the
// second's size, so masks of different resolutions are compared in the second's pixel grid. For
// example, two 100-pixel masks sharing 50 pixels give 50 / 150 ≈ 0.33.
double iou(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_Grayscale8).scaled(b.size());
    const QImage y = b.convertToFormat(QImage::Format_Grayscale8);
    qint64 both = 0, either = 0;
    for (int r = 0; r < y.height(); ++r)
        for (int c = 0; c < y.width(); ++c) {
            // Antialiased edge pixels count as inside only when they are at least half lit.
            const bool p = x.constScanLine(r)[c] >= 128, q = y.constScanLine(r)[c] >= 128;
            both += p && q;
            either += p || q;
        }
    // Two empty masks give 0 rather than a division by zero, so an empty result never passes a ">=
    // 0.9" check.
    return either ? double(both) / double(either) : 0;
}

// A grey photo with a red disc (left) and a blue square (right), and the disc's mask.
QImage discAndSquare(int width = 320, int height = 240) {
    // At the default 320 x 240, the disc is centred at (96, 120) with radius 48, spanning x
    // 48..144. The square spans x 198.4..278.4 and y 72..168. The tests below place their sample
    // points and strokes by these numbers.
    QImage photo(width, height, QImage::Format_RGB32);
    photo.fill(QColor(128, 128, 128));
    QPainter p(&photo);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 20, 20));
    p.drawEllipse(QPointF(width * 0.3, height * 0.5), width * 0.15, width * 0.15);
    p.setBrush(QColor(20, 20, 230));
    p.drawRect(QRectF(width * 0.62, height * 0.3, width * 0.25, height * 0.4));
    return photo;
}
// Uses the same centre and radius as the disc in discAndSquare, so at equal sizes this mask covers
// the painted disc exactly, white on black.
QImage discMask(int width = 320, int height = 240) {
    QImage mask(width, height, QImage::Format_Grayscale8);
    mask.fill(0);
    QPainter p(&mask);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(width * 0.3, height * 0.5), width * 0.15, width * 0.15);
    return mask;
}

// The small red-marking network of make_half_graph.py, converted, in a folder of its own.
class ConvertedGraph : public ::testing::Test {
protected:
    // A fatal assertion here stops the test body from running. The script writes into the
    // temporary folder; the tests later read converted.onnx and twin.onnx from there. The convert
    // step turns half.onnx into converted.onnx, with the graph's output named "output".
    void SetUp() override {
        if (!pythonHasOnnx()) GTEST_SKIP() << "Debian's python3-onnx and python3-numpy are not installed; conversion tests skipped";
        ASSERT_TRUE(dir.isValid());
        const ScriptRun made = python({sourcePath("tests/segmentation/make_half_graph.py"), dir.path()});
        ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
        const ScriptRun converted = python({sourcePath("tools/subject_model/convert.py"), QStringLiteral("convert"), path("half.onnx"),
                                      path("converted.onnx"), QStringLiteral("--output"), QStringLiteral("output")});
        ASSERT_EQ(converted.exitCode, 0) << converted.err.toStdString();
    }
    // Every file a test makes goes in the fixture's own temporary folder, which is deleted with
    // the fixture. Each test therefore starts with a fresh folder.
    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }
    QTemporaryDir dir;
};

}  // namespace

// The three sizes include 97 x 203, which is no multiple of 64 and taller than wide. The map must
// come out at inputSize of the photo (384 x 768 for that case) and match the twin to within 1e-4
// at every pixel.
TEST_F(ConvertedGraph, answersLikeItsSinglePrecisionTwinAtAnySize) {
    SalientObjectModel converted(path("converted.onnx")), twin(path("twin.onnx"));
    for (const QSize size : {QSize(64, 64), QSize(320, 240), QSize(97, 203)}) {
        const cv::Mat bgr = ClassicalSegmentation::bgrFromImage(discAndSquare(size.width(), size.height()));
        const cv::Mat a = converted.probability(bgr), b = twin.probability(bgr);
        ASSERT_EQ(a.size(), SalientObjectModel::inputSize(bgr.size()));
        ASSERT_EQ(a.size(), b.size());
        EXPECT_LT(cv::norm(a, b, cv::NORM_INF), 1e-4) << size.width() << "x" << size.height();
        // The network marks red: high on the disc, low on the grey and the blue.
        EXPECT_GT(a.at<float>(a.rows / 2, int(a.cols * 0.3)), 0.9f);
        // (4, 4) lies in the grey corner. Column 0.75 hits the square, whose horizontal centre is
        // at 0.62 + 0.125 = 0.745 of the width.
        EXPECT_LT(a.at<float>(4, 4), 0.1f);
        EXPECT_LT(a.at<float>(a.rows / 2, int(a.cols * 0.75)), 0.1f);
    }
    // The published form itself cannot run at another size than the traced one: that is what the
    // conversion is for. The twin proves the converted graph computes the same thing.
}

// The network marks only red, so one subject, the disc, is expected from the automatic pass.
TEST_F(ConvertedGraph, theLearnedEngineFindsWhatTheMapMarks) {
    auto engine = makeLearnedForegroundEngine(path("converted.onnx"));
    ASSERT_TRUE(engine);
    EXPECT_EQ(engine->kind(), SubjectEngineKind::learned);
    const QImage photo = discAndSquare();
    const QList<DetectedSubject> subjects = recognizeSubjects(*engine, photo);
    ASSERT_EQ(subjects.size(), 1);
    EXPECT_GE(iou(subjects.first().mask, discMask()), 0.9);

    // A stroke over the disc selects the disc; a stroke over the square (where the map sees nothing)
    // is answered by the stroke segmentation, which never gives the disc.
    const std::shared_ptr<ForegroundInstanceEngine> shared(std::move(engine));
    // The recognizer shares the same learned engine and gets an interactive segmenter built from
    // an empty session factory.
    EngineSubjectRecognizer recognizer(shared, std::make_unique<InteractiveSubjectSegmenter>(InteractiveSubjectSegmenter::SessionFactory{}));
    QList<QPointF> overDisc, overSquare;
    // Over 320 pixels, the disc stroke runs from x ≈ 77 to 111, inside the disc's 48..144. The
    // square stroke runs from x ≈ 218 to 252, inside the square's 198..278. Both strokes run along
    // the middle row.
    for (int i = 0; i < 10; ++i) {
        overDisc << QPointF(0.24 + 0.012 * i, 0.5);
        overSquare << QPointF(0.68 + 0.012 * i, 0.5);
    }
    const auto disc = recognizer.identifySubjectAtPoints(photo, overDisc, CancellationToken::none());
    ASSERT_TRUE(disc);
    EXPECT_GE(iou(disc->mask, discMask()), 0.9);
    // An empty answer for the square is allowed; only an answer that reaches into the disc fails.
    if (const auto square = recognizer.identifySubjectAtPoints(photo, overSquare, CancellationToken::none())) {
        EXPECT_LT(iou(square->mask, discMask()), 0.1);
    }
}

// Each chunk file is named by the hex sha256 of its content. A third file holds "second part"
// under the hash of other bytes, so its name and its content disagree. Only the bad entry lists
// that file.
TEST(SubjectModelChunks, areCheckedAgainstTheirNamesBeforeAssembly) {
    if (!pythonHasOnnx()) GTEST_SKIP() << "Debian's python3-onnx and python3-numpy are not installed; chunk tests skipped";
    QTemporaryDir dir;
    const QByteArray first("first part;"), second("second part");
    auto name = [](const QByteArray& data) { return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex()); };
    // An ASSERT inside this lambda returns from the lambda only; the test goes on after a failed
    // open.
    auto write = [&](const QString& file, const QByteArray& data) {
        QFile f(dir.filePath(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    };
    const QString wrongName = name("something else");
    write(name(first), first);
    write(name(second), second);
    write(wrongName, second);
    // The first arg call fills %1 and %2, the next fills %3 with 11 + 11 = 22 bytes, and the last
    // fills %4 with the mismatched name. The bad entry has no size.
    write(QStringLiteral("resources.json"),
          QStringLiteral(R"({"/models/good": {"chunks": [{"hash": "%1"}, {"hash": "%2"}], "size": %3},
                             "/models/bad": {"chunks": [{"hash": "%1"}, {"hash": "%4"}]}})")
              .arg(name(first), name(second))
              .arg(first.size() + second.size())
              .arg(wrongName)
              .toUtf8());
    const QString script = sourcePath("tools/subject_model/convert.py"), resources = dir.filePath(QStringLiteral("resources.json"));
    // The assemble command takes the resource list, the folder holding the chunks, the entry's key
    // and the output path, in that order.
    const ScriptRun good = python({script, QStringLiteral("assemble"), resources, dir.path(), QStringLiteral("/models/good"), dir.filePath("good.onnx")});
    ASSERT_EQ(good.exitCode, 0) << good.err.toStdString();
    QFile assembled(dir.filePath("good.onnx"));
    ASSERT_TRUE(assembled.open(QIODevice::ReadOnly));
    EXPECT_EQ(assembled.readAll(), first + second);

    const ScriptRun bad = python({script, QStringLiteral("assemble"), resources, dir.path(), QStringLiteral("/models/bad"), dir.filePath("bad.onnx")});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_TRUE(bad.err.contains(QStringLiteral("does not match its hash"))) << bad.err.toStdString();
    // A refused assembly leaves neither the output nor its .part staging file behind.
    EXPECT_FALSE(QFile::exists(dir.filePath("bad.onnx")));
    EXPECT_FALSE(QFile::exists(dir.filePath("bad.onnx.part")));
}

TEST(LearnedEngineChoice, followsTheRequestTheEnvironmentAndWhatIsInstalled) {
    QTemporaryDir dir;
    const QString model = dir.filePath("model.onnx");
    {
        QFile f(model);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not read until first use");
    }
    // The other engine-related variables are pinned for the whole test, so the machine's own
    // setting of them does not enter the cases.
    const ScopedEnv noFastSam("TESSIVO_MODELS_DIR", QByteArray("/nonexistent"));
    const ScopedEnv noRequest("TESSIVO_SUBJECT_ENGINE", QByteArray());
    const ScopedEnv noSwitch("TESSIVO_NO_MODELS", QByteArray());
    EXPECT_EQ(subjectEngineKindFromName("Learned"), SubjectEngineKind::learned);
    EXPECT_EQ(subjectEngineKindName(SubjectEngineKind::learned), "learned");
    // A null pointer in any string field means that variable is set empty for the case.
    struct Case {
        const char* model;  // TESSIVO_SUBJECT_MODEL
        const char* noModels;
        const char* environment;  // TESSIVO_SUBJECT_ENGINE
        SubjectEngineKind requested;
        SubjectEngineKind expected;
    };
    // The file holds text, not a network, yet the cases expect the learned engine for it. The
    // choice must therefore depend on the file being there, not on what it holds.
    const QByteArray installed = model.toUtf8();
    // Reading the rows: a request or environment value of "classical" wins over an installed
    // model. TESSIVO_NO_MODELS=1 gives classical even when the environment asks for learned. A
    // model path that does not exist gives classical even when learned is requested.
    const Case cases[] = {
        {installed.constData(), nullptr, nullptr, SubjectEngineKind::automatic, SubjectEngineKind::learned},
        {installed.constData(), nullptr, nullptr, SubjectEngineKind::learned, SubjectEngineKind::learned},
        {installed.constData(), nullptr, "learned", SubjectEngineKind::automatic, SubjectEngineKind::learned},
        {installed.constData(), nullptr, "classical", SubjectEngineKind::automatic, SubjectEngineKind::classical},
        {installed.constData(), nullptr, nullptr, SubjectEngineKind::classical, SubjectEngineKind::classical},
        {installed.constData(), "1", nullptr, SubjectEngineKind::automatic, SubjectEngineKind::classical},
        {installed.constData(), "1", "learned", SubjectEngineKind::automatic, SubjectEngineKind::classical},
        {"/nonexistent/model.onnx", nullptr, nullptr, SubjectEngineKind::automatic, SubjectEngineKind::classical},
        {"/nonexistent/model.onnx", nullptr, nullptr, SubjectEngineKind::learned, SubjectEngineKind::classical},
    };
    // All three variables are set anew for each case, so one row's settings cannot carry into the
    // next.
    for (const Case& c : cases) {
        const ScopedEnv path("TESSIVO_SUBJECT_MODEL", QByteArray(c.model));
        const ScopedEnv off("TESSIVO_NO_MODELS", c.noModels ? QByteArray(c.noModels) : QByteArray());
        const ScopedEnv request("TESSIVO_SUBJECT_ENGINE", c.environment ? QByteArray(c.environment) : QByteArray());
        // The message prints every input of the case, so a failing row can be told apart from the
        // others.
        EXPECT_EQ(makeForegroundInstanceEngine(c.requested)->kind(), c.expected)
            << c.model << " " << (c.noModels ? c.noModels : "-") << " " << (c.environment ? c.environment : "-") << " "
            << subjectEngineKindName(c.requested).toStdString();
    }
}

// Photos too small or too thin for the network's working copy (a 768 x 24 strip would be scaled to a
// few rows) have no subject, automatically or under a stroke; photos just inside are worked on.
TEST_F(ConvertedGraph, theLearnedEngineFindsNothingInPhotosOutsideItsSizeLimits) {
    const std::shared_ptr<ForegroundInstanceEngine> engine(makeLearnedForegroundEngine(path("converted.onnx")));
    ASSERT_TRUE(engine);
    EngineSubjectRecognizer recognizer(engine, std::make_unique<InteractiveSubjectSegmenter>(InteractiveSubjectSegmenter::SessionFactory{}));
    // Each entry of the shared size table says whether the size is too small or too thin. admits()
    // must agree with that flag for every size, but only the rejected sizes are then run through
    // the recognizer.
    for (const test::RecognitionSize& c : test::kRecognitionSizes) {
        SCOPED_TRACE(testing::Message() << c.size.width() << " x " << c.size.height());
        EXPECT_EQ(engine->sizeLimits().admits(c.size), !c.tooSmallOrThin);
        if (!c.tooSmallOrThin) continue;
        const QImage photo = test::discPhoto(c.size);
        EXPECT_TRUE(recognizer.recognizeSubjects(photo, CancellationToken::none()).isEmpty());
        // A short horizontal stroke through the photo's centre.
        EXPECT_FALSE(recognizer.identifySubjectAtPoints(photo, {{0.45, 0.5}, {0.5, 0.5}, {0.55, 0.5}}, CancellationToken::none()));
    }
}

TEST_F(ConvertedGraph, aBadOrTruncatedModelFileSaysSoAndTheClassicalEngineAnswers) {
    QFile whole(path("converted.onnx"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    // Three unusable contents: the first half of a real converted model, 4096 bytes of 0x7f, and
    // nothing at all.
    const struct {
        const char* name;
        QByteArray content;
    } files[] = {{"truncated.onnx", bytes.left(bytes.size() / 2)}, {"garbage.onnx", QByteArray(4096, '\x7f')}, {"empty.onnx", QByteArray()}};
    const QImage photo = discAndSquare();
    // The classical engine's masks are computed once as the reference that every fallback must
    // equal exactly.
    const QList<QImage> classical = foregroundInstanceMasks(*makeClassicalForegroundEngine(), photo);
    for (const auto& file : files) {
        QFile f(path(file.name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(file.content);
        // The file is closed before the model opens it, so its bytes are on disk when read.
        f.close();
        SalientObjectModel model(path(file.name));
        try {
            // Loading must throw SalientModelError, with the file's path followed by " cannot be
            // used" in the message.
            model.load();
            ADD_FAILURE() << file.name << " loaded";
        } catch (const SalientModelError& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(path(file.name) + QStringLiteral(" cannot be used"))) << e.what();
        }
        // The engine made over the file loads it ahead without throwing, then answers as the classical
        // engine does, and keeps doing so.
        auto engine = makeLearnedForegroundEngine(path(file.name));
        ASSERT_TRUE(engine);
        EXPECT_NO_THROW(engine->prepare()) << file.name;
        // A second round checks that the fallback still holds once the failure has already been
        // met.
        for (int round = 0; round < 2; ++round) {
            const QList<QImage> masks = foregroundInstanceMasks(*engine, photo);
            ASSERT_EQ(masks.size(), classical.size()) << file.name;
            for (qsizetype i = 0; i < masks.size(); ++i) EXPECT_EQ(masks[i], classical[i]) << file.name;
        }
        // With no usable model, a stroke over the disc gets an empty answer from the engine
        // itself.
        EXPECT_FALSE(engine->strokeMask(photo, {QPointF(0.3, 0.5)}, CancellationToken::none())) << file.name;
    }
}

namespace {

// An unreadable or missing file gives an empty array, which the callers' isEmpty checks catch.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// True only when the file opens and every byte is written.
bool writeAll(const QString& path, const QByteArray& data) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}
// toHex yields lowercase hex, the form the error messages and pin files are compared in.
QString sha256Of(const QByteArray& data) { return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex()); }

}  // namespace

TEST_F(ConvertedGraph, aModelWithoutItsPinnedSha256IsRefusedBeforeEitherRuntimeReadsIt) {
    const QByteArray intact = readAll(path("converted.onnx"));
    ASSERT_FALSE(intact.isEmpty());
    // The pin is the hash of the intact bytes; every file in the table is checked against it.
    const QString pinned = sha256Of(intact);
    QByteArray damaged = intact;
    // XOR with 0x55 changes the middle byte and keeps the size, so only the hash tells the damaged
    // copy from the intact one. The truncated copy instead differs by one byte in size.
    damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x55);
    // The intact file is expected to load; the damaged and truncated ones must be refused.
    const struct {
        const char* name;
        QByteArray content;
        bool accepted;
    } files[] = {{"intact.onnx", intact, true}, {"damaged.onnx", damaged, false}, {"truncated.onnx", intact.left(intact.size() - 1), false}};
    for (const auto& file : files) {
        ASSERT_TRUE(writeAll(path(file.name), file.content));
        // A refused file is tried with each runtime, so the check must fire before either libtorch
        // or OpenCV reads the file. The intact file is loaded with the automatic runtime on all
        // three passes.
        for (const SalientModelRuntime runtime : {SalientModelRuntime::automatic, SalientModelRuntime::torch, SalientModelRuntime::opencv}) {
            SalientObjectModel model(path(file.name), file.accepted ? SalientModelRuntime::automatic : runtime, pinned);
            try {
                model.load();
                EXPECT_TRUE(file.accepted) << file.name << " loaded";
            } catch (const SalientModelError& e) {
                EXPECT_FALSE(file.accepted) << file.name << ": " << e.what();
                // The message must give both hashes in full: the file's actual sha256 first, then
                // the pinned one.
                EXPECT_TRUE(QString::fromUtf8(e.what()).contains(path(file.name) + QStringLiteral(" cannot be used: its sha256 is ") +
                                                                 sha256Of(file.content) + QStringLiteral(", not the expected ") + pinned))
                    << e.what();
            }
        }
    }
    // The check is recorded beside the file; a later write to the file (same size, same modification
    // time) is not hidden by the record: its change time differs, so the file is read again.
    const QByteArray record = readAll(path("intact.onnx") + QStringLiteral(".checked"));
    // The record beside the file begins with the pinned hash and the file's byte count, each
    // followed by a space.
    EXPECT_TRUE(record.startsWith(pinned.toLatin1() + ' ' + QByteArray::number(intact.size()) + ' ')) << record.constData();
    {
        // The block closes the file at its end, so the changed byte is written before the model
        // below reads it.
        QFile f(path("intact.onnx"));
        const QDateTime modified = QFileInfo(f).lastModified();
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // The one byte at the middle is flipped in place, so the size stays that of the intact
        // file.
        f.seek(intact.size() / 2);
        f.write(QByteArray(1, char(intact[intact.size() / 2] ^ 0x55)));
        // The modification time is put back to its value from before the write.
        f.setFileTime(modified, QFileDevice::FileModificationTime);
    }
    // A fresh model with the same pin must find the change and refuse the file.
    SalientObjectModel rewritten(path("intact.onnx"), SalientModelRuntime::automatic, pinned);
    EXPECT_THROW(rewritten.load(), SalientModelError);
}

// The installed model is the damaged copy, while the pins file carries the intact copy's hash.
TEST_F(ConvertedGraph, theInstalledModelFailingItsCheckIsNamedAndTheClassicalEngineAnswers) {
    const QByteArray intact = readAll(path("converted.onnx"));
    QByteArray damaged = intact;
    damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x55);
    ASSERT_TRUE(writeAll(path("installed.onnx"), damaged));
    // The pins file holds one line of the form model_sha256="<hex>".
    ASSERT_TRUE(writeAll(path("pins"), "model_sha256=\"" + sha256Of(intact).toLatin1() + "\"\n"));
    const ScopedEnv model("TESSIVO_SUBJECT_MODEL", path("installed.onnx").toUtf8());
    const ScopedEnv pins("TESSIVO_SUBJECT_MODEL_PINS", path("pins").toUtf8());
    const ScopedEnv noSwitch("TESSIVO_NO_MODELS", QByteArray());
    // The installed model is read from the two environment variables, with the pin taken from the
    // pins file.
    const std::optional<SalientModelFile> installed = installedSalientModel();
    ASSERT_TRUE(installed);
    EXPECT_EQ(installed->expectedSha256, sha256Of(intact));
    // No path is given, so the engine takes the installed model.
    auto engine = makeLearnedForegroundEngine();
    ASSERT_TRUE(engine);
    const QImage photo = discAndSquare();
    // Since the installed copy fails its check, the learned engine's masks must equal the
    // classical ones, one for one.
    const QList<QImage> classical = foregroundInstanceMasks(*makeClassicalForegroundEngine(), photo);
    const QList<QImage> masks = foregroundInstanceMasks(*engine, photo);
    ASSERT_EQ(masks.size(), classical.size());
    for (qsizetype i = 0; i < masks.size(); ++i) EXPECT_EQ(masks[i], classical[i]);
    // Without pins, TESSIVO_SUBJECT_MODEL's file is the user's own choice and is not checked.
    const ScopedEnv noPins("TESSIVO_SUBJECT_MODEL_PINS", QByteArray());
    // With the pins variable emptied, the same model file comes back with no expected hash.
    EXPECT_FALSE(installedSalientModel()->expectedSha256);
}

// The model path names a file that does not exist yet, and the pin matches the converted graph.
TEST_F(ConvertedGraph, theRecognizerTakesUpAModelInstalledWhileItRuns) {
    const QByteArray intact = readAll(path("converted.onnx"));
    ASSERT_TRUE(writeAll(path("pins"), "model_sha256=\"" + sha256Of(intact).toLatin1() + "\"\n"));
    const ScopedEnv model("TESSIVO_SUBJECT_MODEL", path("later.onnx").toUtf8());
    const ScopedEnv pins("TESSIVO_SUBJECT_MODEL_PINS", path("pins").toUtf8());
    const ScopedEnv noSwitch("TESSIVO_NO_MODELS", QByteArray());
    const ScopedEnv noRequest("TESSIVO_SUBJECT_ENGINE", QByteArray());
    const ScopedEnv noFastSam("TESSIVO_MODELS_DIR", QByteArray("/nonexistent"));
    // The recognizer is built with no engine, so its engine comes from the installed model at the
    // time it is asked.
    EngineSubjectRecognizer recognizer;
    const QImage photo = discAndSquare();
    // Each call to engine() looks at the model file anew: classical now, learned once the file
    // appears, classical again once it is removed.
    const std::shared_ptr<ForegroundInstanceEngine> before = recognizer.engine();
    EXPECT_EQ(before->kind(), SubjectEngineKind::classical);
    // Installed as the set-up does: written aside, then renamed to the model's name.
    ASSERT_TRUE(writeAll(path("later.onnx.part"), intact));
    // The rename makes the model's name appear only once all its bytes are written, so a
    // half-written file is never seen under that name.
    ASSERT_TRUE(QFile::rename(path("later.onnx.part"), path("later.onnx")));
    // The recognizer takes up the learned engine on this very call, without being rebuilt.
    EXPECT_EQ(recognizer.engine()->kind(), SubjectEngineKind::learned);
    const QList<DetectedSubject> subjects = recognizer.recognizeSubjects(photo, CancellationToken::none());
    ASSERT_EQ(subjects.size(), 1);
    EXPECT_GE(iou(subjects.first().mask, discMask()), 0.9);
    // The engine a request already holds stays whole while another is made.
    EXPECT_EQ(before->kind(), SubjectEngineKind::classical);
    // Removed again: the classical engine.
    ASSERT_TRUE(QFile::remove(path("later.onnx")));
    // With the file gone, the next request gets the classical engine again.
    EXPECT_EQ(recognizer.engine()->kind(), SubjectEngineKind::classical);
}

// Each file is loaded with libtorch forced. The message must name the file and libtorch, and give
// the specific reason listed for that file.
TEST_F(ConvertedGraph, libtorchRefusesWhatIsNotTheNetworkAndOpenCvServesInstead) {
    // An ONNX file whose convolution claims 64×3×3×3 weights but holds ten bytes of them.
    const ScriptRun made = python({QStringLiteral("-c"), QStringLiteral(R"(
import sys, onnx
from onnx import helper, TensorProto
w = TensorProto(name="w", data_type=TensorProto.FLOAT, dims=[64, 3, 3, 3], raw_data=b"0123456789")
b = helper.make_tensor("b", TensorProto.FLOAT, [64], [0.0] * 64)
node = helper.make_node("Conv", ["input", "w", "b"], ["output"], kernel_shape=[3, 3], pads=[1, 1, 1, 1], strides=[2, 2])
graph = helper.make_graph([node], "g", [helper.make_tensor_value_info("input", TensorProto.FLOAT, [1, 3, 64, 64])],
                          [helper.make_tensor_value_info("output", TensorProto.FLOAT, None)], [w, b])
onnx.save(helper.make_model(graph), sys.argv[1]))"),
                                   path("short_weights.onnx")});
    // The script's convolution needs 64 × 3 × 3 × 3 = 1728 floats, which is 6912 bytes, but holds
    // 10. These are the numbers the expected reason names.
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    QFile whole(path("converted.onnx"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    // QByteArray("") is empty but not null, so empty.onnx is written with zero bytes. A null array
    // writes nothing: it keeps short_weights.onnx and converted.onnx as made, and leaves
    // missing.onnx absent.
    const struct {
        const char* name;
        QByteArray content;  // null: the file is already there
        const char* reason;
    } files[] = {{"truncated.onnx", bytes.left(bytes.size() / 2), "not an ONNX model"},
                 {"garbage.onnx", QByteArray(4096, '\x7f'), "not an ONNX model"},
                 {"empty.onnx", QByteArray(""), "holds no network"},
                 {"missing.onnx", QByteArray(), "cannot be opened"},
                 {"short_weights.onnx", QByteArray(), "holds 10 bytes where its shape needs 6912"},
                 {"converted.onnx", QByteArray(), "convolution 1 has weights of shape 2×3×3×3"}};
    for (const auto& file : files) {
        // isNull, not isEmpty, decides whether to write, so the empty file is still created.
        if (!file.content.isNull()) {
            QFile f(path(file.name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(file.content);
        }
        SalientObjectModel model(path(file.name), SalientModelRuntime::torch);
        try {
            model.load();
            ADD_FAILURE() << file.name << " loaded";
        } catch (const SalientModelError& e) {
            const QString message = QString::fromUtf8(e.what());
            // Both parts must appear: the file's path with the "libtorch: " prefix, and the reason
            // listed for the file.
            EXPECT_TRUE(message.contains(path(file.name) + QStringLiteral(" cannot be used: libtorch: ")) &&
                        message.contains(QString::fromUtf8(file.reason)))
                << file.name << ": " << e.what();
        }
        // After a refusal the model reports the automatic runtime, not torch.
        EXPECT_EQ(model.runtime(), SalientModelRuntime::automatic) << file.name;
    }
    // The small network is not the salient-object network: libtorch refuses it, and the automatic
    // choice runs it in OpenCV's DNN module.
    SalientObjectModel automatic(path("converted.onnx"));
    const cv::Mat map = automatic.probability(ClassicalSegmentation::bgrFromImage(discAndSquare()));
    EXPECT_EQ(automatic.runtime(), SalientModelRuntime::opencv);
    EXPECT_EQ(map.size(), SalientObjectModel::inputSize({320, 240}));
}

TEST(SalientObjectModel, takesEveryPhotoShapeInItsOwnProportions) {
    // The long side at the network's side, the short one in proportion, both multiples of 64.
    struct Shape {
        cv::Size photo;
        cv::Size input;
    };
    // The short side is scaled in proportion and brought to a multiple of 64. For example, 1920 x
    // 1080 gives 768 x 432, which becomes 448. A 16000 x 1000 strip gives 48, which becomes 64.
    // Photos smaller than the network, such as 512 x 512, are scaled up to 768.
    for (const Shape& s : {Shape{{4000, 3000}, {768, 576}}, Shape{{3000, 4000}, {576, 768}}, Shape{{1920, 1080}, {768, 448}},
                           Shape{{512, 512}, {768, 768}}, Shape{{16000, 1000}, {768, 64}}, Shape{{20, 2000}, {64, 768}},
                           Shape{{97, 203}, {384, 768}}}) {
        // The multiples of 64 are checked for every shape, apart from the listed sizes.
        const cv::Size input = SalientObjectModel::inputSize(s.photo);
        EXPECT_EQ(input, s.input) << s.photo.width << "x" << s.photo.height;
        EXPECT_EQ(input.width % 64 + input.height % 64, 0);
    }
}

TEST(LearnedSegmentation, splitsTheMapIntoPartsAndAnswersStrokesFromIt) {
    // A map with two parts, a large and a small one, over a photo that shows them.
    cv::Mat bgr(200, 300, CV_8UC3, cv::Scalar(128, 128, 128));
    // The map is a float probability map of the photo's size, with 1 inside each part before
    // blurring.
    cv::Mat map = cv::Mat::zeros(200, 300, CV_32F);
    cv::circle(bgr, {90, 100}, 50, cv::Scalar(20, 20, 230), cv::FILLED);
    cv::circle(map, {90, 100}, 50, cv::Scalar(1), cv::FILLED);
    cv::rectangle(bgr, cv::Rect(200, 60, 50, 70), cv::Scalar(230, 20, 20), cv::FILLED);
    cv::rectangle(map, cv::Rect(200, 60, 50, 70), cv::Scalar(1), cv::FILLED);
    // Blurring with sigma 2 softens the parts' edges as a network's map would.
    cv::GaussianBlur(map, map, cv::Size(0, 0), 2);
    const LearnedSegmentation::Working w = LearnedSegmentation::working(bgr, map);
    // Parts come largest first: the disc, about π · 50² ≈ 7854 pixels, before the 50 x 70 = 3500
    // rectangle.
    const std::vector<cv::Mat> parts = LearnedSegmentation::instances(w, CancellationToken::none());
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_NEAR(cv::countNonZero(parts[0]), CV_PI * 50 * 50, 0.1 * CV_PI * 50 * 50);
    EXPECT_NEAR(cv::countNonZero(parts[1]), 50 * 70, 0.15 * 50 * 70);
    // at<uchar> takes row then column: (95, 225) is inside the rectangle, which spans columns
    // 200..250 and rows 60..130.
    EXPECT_EQ(parts[1].at<uchar>(95, 225), 255);

    // Stroke points are fractions of the width and height. On the 300 x 200 map, this stroke runs
    // from (210, 90) to (240, 100), all on the rectangle.
    const auto onSquare = LearnedSegmentation::strokeParts(w, {QPointF(0.7, 0.45), QPointF(0.75, 0.48), QPointF(0.8, 0.5)});
    ASSERT_TRUE(onSquare);
    EXPECT_EQ(onSquare->at<uchar>(95, 225), 255);
    EXPECT_EQ(onSquare->at<uchar>(100, 90), 0);
    // A stroke across both parts takes both; one mostly over the background none.
    const auto across = LearnedSegmentation::strokeParts(w, {QPointF(0.3, 0.5), QPointF(0.32, 0.5), QPointF(0.75, 0.5), QPointF(0.77, 0.5)});
    ASSERT_TRUE(across);
    EXPECT_EQ(across->at<uchar>(100, 90), 255);
    EXPECT_EQ(across->at<uchar>(95, 225), 255);
    // One point on the disc, then three at row 20 over columns 150..180 of background, is mostly
    // background and gets no answer.
    EXPECT_FALSE(LearnedSegmentation::strokeParts(w, {QPointF(0.3, 0.5), QPointF(0.5, 0.1), QPointF(0.55, 0.1), QPointF(0.6, 0.1)}));

    // A point query: the part under the point, else the one inside the region.
    const auto under = LearnedSegmentation::instanceAt(w, QRectF(0, 0, 1, 1), QPointF(0.3, 0.5), CancellationToken::none());
    ASSERT_TRUE(under);
    EXPECT_EQ(under->at<uchar>(100, 90), 255);
    EXPECT_EQ(under->at<uchar>(95, 225), 0);
    // The region covers columns 180..270 and rows 40..140. The point (186, 44) is background, so
    // the answer is the part inside the region, the rectangle.
    const auto near = LearnedSegmentation::instanceAt(w, QRectF(0.6, 0.2, 0.3, 0.5), QPointF(0.62, 0.22), CancellationToken::none());
    ASSERT_TRUE(near);
    EXPECT_EQ(near->at<uchar>(95, 225), 255);
    // A corner region with no part in it gets no answer.
    EXPECT_FALSE(LearnedSegmentation::instanceAt(w, QRectF(0.0, 0.0, 0.1, 0.1), QPointF(0.05, 0.05), CancellationToken::none()));
    // An empty map holds no subject.
    EXPECT_TRUE(LearnedSegmentation::instances(LearnedSegmentation::working(bgr, cv::Mat::zeros(200, 300, CV_32F)), CancellationToken::none())
                    .empty());
}

TEST(LearnedSegmentation, keepsWhatTheMapRulesOutAndFillsWhatItLeavesOpenInsideAPart) {
    // A brown subject on a brown branch the map gives a low probability, over a green backdrop; the
    // subject has spots of the backdrop's colour that the map leaves open.
    cv::Mat bgr(240, 320, CV_8UC3, cv::Scalar(40, 160, 40));
    // The backdrop has probability 0, the branch 0.2 and the round subject 1. The two
    // backdrop-coloured spots inside the subject go back to 0.
    cv::Mat map = cv::Mat::zeros(240, 320, CV_32F);
    const cv::Scalar brown(40, 80, 140);
    cv::rectangle(bgr, cv::Rect(140, 150, 180, 40), brown, cv::FILLED);
    cv::rectangle(map, cv::Rect(140, 150, 180, 40), cv::Scalar(0.2), cv::FILLED);
    cv::circle(bgr, {110, 110}, 60, brown, cv::FILLED);
    cv::circle(map, {110, 110}, 60, cv::Scalar(1), cv::FILLED);
    // Both spots, radius 8, lie wholly inside the circle of radius 60 around (110, 110).
    for (const cv::Point spot : {cv::Point(95, 95), cv::Point(125, 120)}) {
        cv::circle(bgr, spot, 8, cv::Scalar(40, 160, 40), cv::FILLED);
        cv::circle(map, spot, 8, cv::Scalar(0), cv::FILLED);
    }
    cv::GaussianBlur(map, map, cv::Size(0, 0), 1.5);
    const LearnedSegmentation::Working w = LearnedSegmentation::working(bgr, map);
    // Only the round subject is found; the branch at 0.2 stays out.
    const std::vector<cv::Mat> parts = LearnedSegmentation::instances(w, CancellationToken::none());
    ASSERT_EQ(parts.size(), 1u);
    // The stroke runs at row 108 from column 80 to 144, all inside the circle.
    const auto stroke = LearnedSegmentation::strokeParts(w, {QPointF(0.25, 0.45), QPointF(0.35, 0.45), QPointF(0.45, 0.45)});
    ASSERT_TRUE(stroke);
    for (const cv::Mat& part : {parts[0], *stroke}) {
        // The checked strip, columns 180..320 and rows 160..190, lies wholly on the branch and
        // clear of the circle. Five percent of its 4200 pixels is 210.
        EXPECT_LT(cv::countNonZero(part(cv::Rect(180, 160, 140, 30))), 0.05 * 140 * 30) << "the branch joined the subject";
        EXPECT_EQ(part.at<uchar>(95, 95), 255) << "a spot stayed open";
        EXPECT_EQ(part.at<uchar>(120, 125), 255) << "a spot stayed open";
    }
}

TEST(LearnedSegmentation, widensADetailToTheWholeSubjectItLiesIn) {
    // Parts of the map (at 200 x 100) against one subject found by other cues: a 120 x 60 block, given
    // at half the size as the classical engine gives it.
    const auto rect = [](cv::Size size, cv::Rect r) {
        cv::Mat m = cv::Mat::zeros(size, CV_8U);
        m(r).setTo(255);
        return m;
    };
    const cv::Size size(200, 100);
    // The whole subject covers columns 40..160 and rows 20..80, which is 7200 pixels.
    const cv::Mat whole = rect(size, cv::Rect(40, 20, 120, 60));
    cv::Mat halfSize;
    // Nearest-neighbour scaling keeps the half-size mask strictly 0/255.
    cv::resize(whole, halfSize, cv::Size(100, 50), 0, 0, cv::INTER_NEAREST);
    // A small part inside widens to the subject's 7200 pixels. A part of 3600, half the subject,
    // stays as it is. A part reaching outside the subject stays at 400. Two small parts inside
    // become one subject of 7200, and the part at (0, 0), outside the subject, stays at 450.
    const struct Case {
        const char* what;
        std::vector<cv::Rect> parts;
        std::vector<int> areas;  // of the answer, largest first
    } cases[] = {
        {"a small part inside", {cv::Rect(90, 30, 20, 30)}, {120 * 60}},
        {"a part half the subject's size", {cv::Rect(40, 20, 60, 60)}, {60 * 60}},
        {"a small part half outside", {cv::Rect(150, 40, 20, 20)}, {20 * 20}},
        {"two small parts inside, and one apart", {cv::Rect(50, 30, 10, 10), cv::Rect(0, 0, 30, 15), cv::Rect(130, 60, 10, 10)}, {120 * 60, 30 * 15}},
    };
    for (const Case& c : cases) {
        std::vector<cv::Mat> parts;
        for (const cv::Rect& r : c.parts) parts.push_back(rect(size, r));
        // The same areas are expected with the subject given at full and at half size, so the size
        // it is given at does not change the answer.
        for (const cv::Mat& given : {whole, halfSize}) {
            const std::vector<cv::Mat> answer = LearnedSegmentation::widenDetails(parts, {given});
            ASSERT_EQ(answer.size(), c.areas.size()) << c.what;
            for (size_t i = 0; i < answer.size(); ++i) EXPECT_EQ(cv::countNonZero(answer[i]), c.areas[i]) << c.what;
        }
    }
    // A part over a third of the frame leaves no room for a subject three times its size.
    EXPECT_TRUE(LearnedSegmentation::mayHoldDetails({rect(size, cv::Rect(0, 0, 100, 60)), rect(size, cv::Rect(0, 0, 20, 20))}));
    // The frame holds 20000 pixels. A 100 x 70 part covers 7000, and three times that, 21000, does
    // not fit. The first list's larger part covers 6000, and three times that, 18000, does.
    EXPECT_FALSE(LearnedSegmentation::mayHoldDetails({rect(size, cv::Rect(0, 0, 100, 70))}));
}

TEST(LearnedSegmentation, aStrokeWhereTheMapSeesNothingTakesTheSmallThingUnderIt) {
    // A small green toy on a wide striped cloth, with a lattice, a curtain and a box around them, and
    // a map that sees nothing. The cloth stands out from the frame more than the toy from the cloth.
    cv::Mat bgr(240, 360, CV_8UC3, cv::Scalar(120, 170, 200));
    // The two families of diagonal lines, 24 pixels apart, cross to make the lattice over the
    // whole frame.
    for (int x = -240; x < 360; x += 24) {
        cv::line(bgr, {x, 0}, {x + 240, 240}, cv::Scalar(90, 140, 190), 6);
        cv::line(bgr, {x + 240, 0}, {x, 240}, cv::Scalar(90, 140, 190), 6);
    }
    // The curtain fills the right 130 columns.
    cv::rectangle(bgr, cv::Rect(230, 0, 130, 240), cv::Scalar(20, 150, 240), cv::FILLED);
    const cv::Rect cloth(0, 60, 230, 150);
    // The cloth is striped in 6-row bands of two browns, 12 rows to a period.
    for (int y = cloth.y; y < cloth.y + cloth.height; y += 12) {
        cv::rectangle(bgr, cv::Rect(cloth.x, y, cloth.width, 6), cv::Scalar(110, 70, 60), cv::FILLED);
        cv::rectangle(bgr, cv::Rect(cloth.x, y + 6, cloth.width, 6), cv::Scalar(80, 50, 45), cv::FILLED);
    }
    // The box fills the bottom 30 rows across the frame.
    cv::rectangle(bgr, cv::Rect(0, 210, 360, 30), cv::Scalar(60, 200, 220), cv::FILLED);
    cv::Mat toy = cv::Mat::zeros(bgr.size(), CV_8U);
    // The toy is an ellipse of about π · 26 · 22 ≈ 1797 pixels, centred at (120, 110) on the
    // cloth.
    cv::ellipse(toy, cv::Point(120, 110), cv::Size(26, 22), 0, 0, 360, cv::Scalar(255), cv::FILLED);
    bgr.setTo(cv::Scalar(110, 170, 40), toy);
    cv::GaussianBlur(bgr, bgr, cv::Size(0, 0), 0.8);
    // The probability map is all zeros, so the answer must come from the photo's own cues.
    const ClassicalSegmentation::StrokeSegmentation segmentation(bgr, cv::Mat::zeros(bgr.size(), CV_32F));
    QList<QPointF> stroke;
    // Twelve points from column 107 to 133 along row 110, inside the toy's columns 94..146, are
    // given as fractions of the frame.
    for (int i = 0; i < 12; ++i) stroke << QPointF((107 + 26.0 * i / 11) / bgr.cols, 110.0 / bgr.rows);
    const auto mask = InteractiveSubjectSegmenter::strokeMask(segmentation, bgr.cols, bgr.rows, stroke, CancellationToken::none());
    ASSERT_TRUE(mask);
    // The mask is read through its alpha channel as one byte per pixel.
    const QImage alpha = mask->convertToFormat(QImage::Format_Alpha8);
    cv::Mat found(alpha.height(), alpha.width(), CV_8U);
    // Rows are copied one at a time because a QImage row may be padded beyond its width.
    for (int y = 0; y < found.rows; ++y) std::memcpy(found.ptr(y), alpha.constScanLine(y), size_t(found.cols));
    found = found >= 128;
    // Intersection over union of the found pixels and the toy, as iou() computes for images.
    const double overlap = double(cv::countNonZero(found & toy)) / cv::countNonZero(found | toy);
    EXPECT_GT(overlap, 0.8) << "the stroke took " << cv::countNonZero(found) << " pixels for a toy of " << cv::countNonZero(toy);
}

// The real model, when tools/subject_model/install.sh has installed it.
class LearnedEngineOnAPhoto : public ::testing::Test {
protected:
    // The test is skipped when models are switched off or no model file exists. The path is taken
    // from TESSIVO_SUBJECT_MODEL, else from the user's cache folder.
    void SetUp() override {
        if (qEnvironmentVariable("TESSIVO_NO_MODELS") == QLatin1String("1"))
            GTEST_SKIP() << "TESSIVO_NO_MODELS=1: tests of the real subject model skipped";
        // The tests run with Qt's test folders; the model is where the set-up put it for the user.
        const QString cache = qEnvironmentVariableIsSet("XDG_CACHE_HOME") ? qEnvironmentVariable("XDG_CACHE_HOME")
                                                                          : QDir::homePath() + QStringLiteral("/.cache");
        const QString model = qEnvironmentVariableIsSet("TESSIVO_SUBJECT_MODEL") ? qEnvironmentVariable("TESSIVO_SUBJECT_MODEL")
                                                                                  : cache + QStringLiteral("/Tessivo/models/salient_isnet_fp32.onnx");
        if (!QFile::exists(model)) GTEST_SKIP() << "the subject model is not installed (" << model.toStdString() << "); skipped";
        // The engine is made over the file as found, before any test uses it.
        engine = makeLearnedForegroundEngine(model);
        modelPath = model;
        photo = QImage(fixture("coffee.jpg")).convertToFormat(QImage::Format_RGB32);
        truth = QImage(fixture("coffee_mask.png"));
        ASSERT_FALSE(photo.isNull());
    }
    // These fields are shared by every test of the fixture: the engine, the model's path, the
    // coffee photo and its true mask.
    std::shared_ptr<ForegroundInstanceEngine> engine;
    QString modelPath;
    QImage photo, truth;
};

TEST_F(LearnedEngineOnAPhoto, findsTheCupAndTheSubjectUnderAStroke) {
    const QList<DetectedSubject> subjects = recognizeSubjects(*engine, photo);
    ASSERT_FALSE(subjects.isEmpty());
    // The largest subject must overlap the true mask by at least 0.85; smaller subjects may also
    // be found.
    EXPECT_GE(iou(subjects[*largestSubjectIndex(subjects)].mask, truth), 0.85);
    EngineSubjectRecognizer recognizer(engine, std::make_unique<InteractiveSubjectSegmenter>(InteractiveSubjectSegmenter::SessionFactory{}));
    QList<QPointF> stroke;
    // Fifteen points along row 0.55, from 0.3 to 0.58 of the width.
    for (int i = 0; i < 15; ++i) stroke << QPointF(0.3 + 0.02 * i, 0.55);
    // The stroke is asked about the photo at a larger size, as the editor does: the map is reused.
    const QImage larger = photo.scaled(photo.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // iou() scales the answer to the true mask's size, so a mask at the doubled size still
    // compares.
    const auto subject = recognizer.identifySubjectAtPoints(larger, stroke, CancellationToken::none());
    ASSERT_TRUE(subject);
    EXPECT_GE(iou(subject->mask, truth), 0.85);
}

TEST_F(LearnedEngineOnAPhoto, theInstalledModelHasThePinnedSha256) {
    if (qEnvironmentVariableIsSet("TESSIVO_SUBJECT_MODEL")) GTEST_SKIP() << "TESSIVO_SUBJECT_MODEL names another model";
    // With the pins variable emptied, no test pins file supplies the hash; the check uses what
    // pinnedSalientModelSha256 returns on its own.
    const ScopedEnv pins("TESSIVO_SUBJECT_MODEL_PINS", QByteArray());
    const std::optional<QString> pinned = pinnedSalientModelSha256();
    ASSERT_TRUE(pinned);
    // An empty string means the installed file passed its integrity check.
    EXPECT_EQ(salientModelIntegrityProblem(modelPath, *pinned), QString());
}

TEST_F(LearnedEngineOnAPhoto, libtorchAndOpenCvDrawTheSameMap) {
    // Each model is held to one runtime, so the two maps come from different runtimes over the
    // same file.
    SalientObjectModel torch(modelPath, SalientModelRuntime::torch), opencv(modelPath, SalientModelRuntime::opencv);
    const cv::Mat bgr = ClassicalSegmentation::bgrFromImage(photo);
    // The photo's own input and a smaller one of other proportions: the written-out network follows
    // the input's size.
    for (const cv::Size input : {SalientObjectModel::inputSize(bgr.size()), cv::Size(384, 512)}) {
        // probability is given the input size explicitly; 384 x 512 is a smaller input of other
        // proportions than the photo's own.
        const cv::Mat a = torch.probability(bgr, input), b = opencv.probability(bgr, input);
        ASSERT_EQ(a.size(), input);
        ASSERT_EQ(b.size(), input);
        // The maps must agree to 1e-3 at every pixel.
        EXPECT_LT(cv::norm(a, b, cv::NORM_INF), 1e-3) << input.width << "x" << input.height;
        // Thresholded at 0.5, the two masks must also overlap almost completely, at least 0.999 of
        // their union.
        const cv::Mat ma = a >= 0.5, mb = b >= 0.5;
        EXPECT_GE(double(cv::countNonZero(ma & mb)) / cv::countNonZero(ma | mb), 0.999) << input.width << "x" << input.height;
    }
    // The torch model answered with libtorch throughout and did not fall back to OpenCV.
    EXPECT_EQ(torch.runtime(), SalientModelRuntime::torch);
}
