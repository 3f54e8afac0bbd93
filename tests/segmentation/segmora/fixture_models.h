#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// Small TorchScript models written to a temporary folder, standing in for the real exports.
#include "segmentation/segmora/model_runtime.h"

#include <QJsonObject>
#include <QString>
#include <QTemporaryDir>
#include <string>
#include <vector>

namespace segmora::test {

class FixtureFolder {
public:
    FixtureFolder();
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }
    // Writes a model compiled from TorchScript source; returns its path.
    QString model(const QString& name, const std::string& source, const QJsonObject& metadata = {}) const;
    // Writes a text file; returns its path.
    QString text(const QString& name, const QByteArray& contents) const;

private:
    QTemporaryDir dir_;
};

// MobileSAM stand-ins (input size 1024). The encoder pools the image to [1, 3, 64, 64]; the raw-prompt
// decoder returns four disc masks of model radius 50, 100, 200, 300 around the first point with IoU
// [0.5, 0.9, 0.95, 0.95]; the embedded decoder returns the same discs around the model centre.
std::string samEncoderSource();
std::string samRawDecoderSource();
std::string samEmbeddedDecoderSource();
// The disc masks as a helper method `discs(px, py)` for other fixture decoders.
std::string discsHelperSource();
// Prompt encoder weights: embed_dim 8, two positional features (G = identity), embedding 4×4,
// input 1024; point embeddings k hold the value 10·(k+1), not-a-point −1, no-mask c = c.
QByteArray promptEncoderWeightsJson();

// FastSAM stand-ins: anchors with fixed boxes (model pixels) and score expressions (TorchScript, may
// read the input), each selecting one prototype; prototypes are −10 with +10 rectangles.
struct FixtureAnchor {
    float cx, cy, w, h;
    std::vector<std::string> scores;  // one expression per class
    int proto;
};
struct ProtoRect {
    int channel, y0, y1, x0, x1;  // prototype grid cells, exclusive ends
};
enum class DetectorLayout { namedOutputs, exportPair };
std::string fastSamSource(const std::vector<FixtureAnchor>& anchors, const std::vector<ProtoRect>& rects,
                          DetectorLayout layout, const std::string& inputName = "image", int protoSize = 160);

}  // namespace segmora::test
