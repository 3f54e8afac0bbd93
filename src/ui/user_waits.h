#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// The moments between which a user waits, marked in the trace (TESSIVO_TRACE), and a driver that
// goes once through a capture and a save as a user would, so that those waits can be timed from
// a real process (bench/process_figures.py).
class QQmlApplicationEngine;

namespace tessivo {

class TessivoStore;
class CameraController;

// Marks every stage the app enters ("StageCamera", "StageDeveloping", "StageEditor", …) and the
// start of each save ("SaveStarted") as trace events.
void traceUserMoments(TessivoStore& store);

// Taps the shutter once the camera is live, the save button once the editor shows the subject in
// colour (or 10 s after the editor opened without one), and closes the window once the camera is
// live again, each after a short pause as a user's reaction. Quits with an error when a step does
// not come within a minute.
void driveCaptureAndSave(QQmlApplicationEngine& engine, TessivoStore& store, CameraController& camera);

}  // namespace tessivo
