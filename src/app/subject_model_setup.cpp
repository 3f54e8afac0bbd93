// SPDX-License-Identifier: GPL-3.0-or-later
// The subject model's in-app set-up: runs install.sh --app in its own process group, reads its
// progress lines, and tells installed, refused, cancelled and a missing Debian package apart.
#include "subject_model_setup.h"

#include "preferences.h"
#include "segmentation/salient_model.h"
#include "segmentation/salient_model_check.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <csignal>
#include <unistd.h>

#ifndef TESSIVO_SUBJECT_MODEL_SETUP_DIR
#define TESSIVO_SUBJECT_MODEL_SETUP_DIR ""
#endif

namespace tessivo {

namespace {

// How long a stopped set-up may take to clean up before it is killed.
constexpr int kStopGraceMs = 3000;

QString megabytes(qint64 bytes) { return QLocale().formattedDataSize(bytes, 0, QLocale::DataSizeSIFormat); }

}  // namespace

QString SubjectModelSetup::setupScript() {
    const QString installed = QCoreApplication::applicationDirPath() + QStringLiteral("/../share/tessivo/subject_model/install.sh");
    if (QFileInfo(installed).isFile()) return QDir::cleanPath(installed);
    const QString source = QStringLiteral(TESSIVO_SUBJECT_MODEL_SETUP_DIR "/install.sh");
    if (QFileInfo(source).isFile()) return source;
    return {};
}

SubjectModelSetup::SubjectModelSetup(QObject* parent, QString modelPath)
    : QObject(parent), script_(setupScript()), modelPath_(modelPath.isEmpty() ? defaultSalientModelPath() : std::move(modelPath)) {
    const QString pinsFile = qEnvironmentVariableIsSet("TESSIVO_SUBJECT_MODEL_PINS")
                                 ? qEnvironmentVariable("TESSIVO_SUBJECT_MODEL_PINS")
                                 : QFileInfo(script_).absolutePath() + QStringLiteral("/pins");
    if (const auto pins = script_.isEmpty() ? std::nullopt : readSalientModelPins(pinsFile)) {
        package_ = pins->package;
        packageSize_ = pins->packageSize;
        modelSize_ = pins->modelSize;
    }
    expectedSha256_ = pinnedSalientModelSha256().value_or(QString());
    refreshInstalled();
}

SubjectModelSetup::~SubjectModelSetup() {
    if (!process_) return;
    // Quitting stops the set-up: its trap removes the working folder; a set-up that does not end in
    // time is killed (the model's name never holds a partial file either way).
    process_->disconnect(this);
    ::kill(-pid_t(process_->processId()), SIGTERM);
    if (!process_->waitForFinished(kStopGraceMs)) {
        ::kill(-pid_t(process_->processId()), SIGKILL);
        process_->waitForFinished(kStopGraceMs);
    }
}

void SubjectModelSetup::refreshInstalled() {
    if (script_.isEmpty()) {
        setState(State::unavailable);
        return;
    }
    // Installed means checked: the record beside the model says this very file has the pinned sha256
    // (the set-up writes it; the app's own check keeps it). No hashing on this thread.
    setState(!expectedSha256_.isEmpty() && salientModelRecordedIntact(modelPath_, expectedSha256_) ? State::installed : State::absent);
}

QString SubjectModelSetup::downloadSize() const { return megabytes(packageSize_); }
QString SubjectModelSetup::diskSize() const { return megabytes(modelSize_); }
QString SubjectModelSetup::packageName() const {
    const qsizetype at = package_.lastIndexOf(QLatin1Char('@'));
    return at > 0 ? package_.left(at) : package_;
}
QString SubjectModelSetup::packageVersion() const {
    const qsizetype at = package_.lastIndexOf(QLatin1Char('@'));
    return at > 0 ? package_.mid(at + 1) : QString();
}


void SubjectModelSetup::setState(State state, QString detail) {
    if (state == state_ && detail == detail_) return;
    state_ = state;
    detail_ = std::move(detail);
    emit stateChanged();
}

void SubjectModelSetup::install() {
    if (process_ || script_.isEmpty() || state_ == State::installed) return;
    progress_ = 0;
    emit progressChanged();
    missingPackage_.clear();
    lastEngineLine_.clear();
    cancelling_ = false;
    process_ = new QProcess(this);
    // The set-up writes where this app reads: the cache folder above "Tessivo/models".
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString models = QFileInfo(modelPath_).absolutePath();
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), QDir::cleanPath(models + QStringLiteral("/../..")));
    environment.remove(QStringLiteral("TESSIVO_NO_MODELS"));
    process_->setProcessEnvironment(environment);
    process_->setProcessChannelMode(QProcess::SeparateChannels);
    process_->setStandardInputFile(QProcess::nullDevice());
    // A process group of its own, so a cancel stops npm and the converter with it.
    process_->setChildProcessModifier([] { ::setsid(); });
    connect(process_, &QProcess::readyReadStandardOutput, this, &SubjectModelSetup::readOutput);
    connect(process_, &QProcess::finished, this,
            [this](int exitCode, QProcess::ExitStatus status) { finished(exitCode, status == QProcess::CrashExit); });
    connect(process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) finished(-1, true);
    });
    setState(State::installing);
    qInfo("Installing the subject model with %s", qPrintable(script_));
    process_->start(QStringLiteral("/bin/bash"), {script_, QStringLiteral("--app")});
}

void SubjectModelSetup::cancel() {
    if (!process_ || cancelling_) return;
    cancelling_ = true;
    // The whole group: the script, npm and the converter.
    if (process_->processId() <= 0 || ::kill(-pid_t(process_->processId()), SIGTERM) != 0) process_->terminate();
}

void SubjectModelSetup::readOutput() {
    while (process_ && process_->canReadLine()) {
        const QString line = QString::fromUtf8(process_->readLine()).trimmed();
        const QStringList parts = line.split(QLatin1Char(' '));
        if (parts.size() >= 2 && parts[0] == QLatin1String("progress")) {
            bool ok = false;
            const double value = parts[1].toDouble(&ok);
            if (ok && value > progress_ && value <= 1) {
                progress_ = value;
                emit progressChanged();
            }
        } else if (parts.size() == 2 && parts[0] == QLatin1String("missing")) {
            missingPackage_ = parts[1];
        } else if (line.startsWith(QLatin1String("tessivo: subject engine: "))) {
            lastEngineLine_ = line.mid(int(qstrlen("tessivo: subject engine: ")));
        }
    }
}

void SubjectModelSetup::finished(int exitCode, bool crashed) {
    if (!process_) return;
    readOutput();
    QProcess* process = process_;
    process_ = nullptr;
    process->deleteLater();
    const bool wasCancelled = cancelling_;
    cancelling_ = false;
    // A set-up that finished just as it was cancelled has installed the model all the same.
    if (!crashed && exitCode == 0) {
        refreshInstalled();
        if (state_ == State::installed) {
            progress_ = 1;
            emit progressChanged();
            qInfo("The subject model is installed: subjects are found by the learned engine from the next recognition");
            return;
        }
        if (!wasCancelled) {
            setState(State::failed, QStringLiteral("the set-up ended without a checked model"));
            return;
        }
    }
    if (wasCancelled) {
        qInfo("The subject model's installation was cancelled; nothing was kept");
        setState(State::cancelled);
        return;
    }
    if (!crashed && exitCode == 3 && !missingPackage_.isEmpty()) {
        qWarning("The subject model cannot be installed: Debian's %s is missing", qPrintable(missingPackage_));
        setState(State::missingPackage);
        return;
    }
    // "classical (the model could not be installed: REASON)": the reason is what the user reads.
    QString reason = lastEngineLine_;
    const QString prefix = QStringLiteral("classical (the model could not be installed: ");
    if (reason.startsWith(prefix) && reason.endsWith(QLatin1Char(')'))) reason = reason.mid(prefix.size()).chopped(1);
    if (reason.isEmpty()) reason = crashed ? QStringLiteral("the set-up stopped unexpectedly") : QStringLiteral("the set-up failed (exit %1)").arg(exitCode);
    qWarning("The subject model could not be installed: %s", qPrintable(reason));
    setState(State::failed, reason);
}

}  // namespace tessivo
