// SPDX-License-Identifier: GPL-3.0-or-later
// Small TorchScript models written by the tests themselves (encoders, decoders, detectors) and
// prompt encoder weights, in a throw-away folder.
#include "fixture_models.h"

#include <QFile>
#include <stdexcept>

namespace segmora::test {

// Throws if QTemporaryDir could not create its folder, so the other methods can rely on dir_ being
// a usable folder for the whole life of the object.
FixtureFolder::FixtureFolder() {
    if (!dir_.isValid()) throw std::runtime_error("no temporary folder");
}

// Resolves name inside the temporary folder and compiles source into a model file there through
// writeScriptModel, passing the metadata along. Any error from writeScriptModel reaches the
// caller.
QString FixtureFolder::model(const QString& name, const std::string& source, const QJsonObject& metadata) const {
    const QString path = file(name);
    writeScriptModel(path, source, metadata);
    return path;
}

// Opening WriteOnly truncates any earlier file of the same name. A failed open or a short write
// throws, so a returned path names a file that holds every byte of contents.
QString FixtureFolder::text(const QString& name, const QByteArray& contents) const {
    const QString path = file(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(contents) != contents.size()) throw std::runtime_error("cannot write fixture");
    return path;
}

// Averaging each 16×16 block turns a 1024×1024 image into a 64×64 grid per channel, returned under
// the key "image_embeddings".
std::string samEncoderSource() {
    return R"(
def forward(self, image):
    return {"image_embeddings": torch.avg_pool2d(image, [16, 16])}
)";
}

// Grid cell i sits at model coordinate 4·i + 2, the centre of a 4-pixel cell across 1024. Each of
// the four channels scores (radius − distance) / 10, which is positive inside its disc. For
// example, a cell 60 units from the point gives (50 − 60) / 10 = −1 in channel 0 and (100 − 60) /
// 10 = 4 in channel 1.
static const char* kDiscs = R"(
def discs(self, px: float, py: float):
    ys = torch.arange(0.0, 256.0).view(1, 1, 256, 1) * 4.0 + 2.0
    xs = torch.arange(0.0, 256.0).view(1, 1, 1, 256) * 4.0 + 2.0
    d = torch.sqrt((xs - px) * (xs - px) + (ys - py) * (ys - py))
    radii = torch.tensor([50.0, 100.0, 200.0, 300.0]).view(1, 4, 1, 1)
    return (radii - d) / 10.0
)";

std::string discsHelperSource() { return kDiscs; }

// The discs helper is prepended so that self.discs resolves. The centre comes from the first
// point's x and y; point_labels, mask_input and has_mask_input are accepted but not read. The last
// two IoU values tie at 0.95.
std::string samRawDecoderSource() {
    return std::string(kDiscs) + R"(
def forward(self, image_embeddings, point_coords, point_labels, mask_input, has_mask_input):
    masks = self.discs(float(point_coords[0, 0, 0]), float(point_coords[0, 0, 1]))
    return {"masks": masks, "iou_predictions": torch.tensor([[0.5, 0.9, 0.95, 0.95]])}
)";
}

// All three embedding inputs are ignored, and the discs are centred at (512, 512).
std::string samEmbeddedDecoderSource() {
    return std::string(kDiscs) + R"(
def forward(self, image_embeddings, sparse_embeddings, dense_embeddings):
    masks = self.discs(512.0, 512.0)
    return {"masks": masks, "iou_predictions": torch.tensor([[0.5, 0.9, 0.95, 0.95]])}
)";
}

QByteArray promptEncoderWeightsJson() {
    return R"({
  "embed_dim": 8,
  "image_embedding_size": [4, 4],
  "input_image_size": [1024, 1024],
  "gaussian_matrix": [[1.0, 0.0], [0.0, 1.0]],
  "point_embeddings": [[10,10,10,10,10,10,10,10], [20,20,20,20,20,20,20,20],
                       [30,30,30,30,30,30,30,30], [40,40,40,40,40,40,40,40]],
  "not_a_point_embed": [-1,-1,-1,-1,-1,-1,-1,-1],
  "no_mask_embed": [0,1,2,3,4,5,6,7],
  "unused_key": "ignored"
})";
}

// Builds TorchScript text. Boxes become [1, 4, N] with rows cx, cy, w, h, while scores [1, C, N]
// and coeffs [1, 32, N] start at zero and are set entry by entry. C is taken from the first
// anchor, and scores[c] is read for every c below C, so each anchor needs at least that many
// expressions. With no anchors, N is 0 and C falls back to 1.
std::string fastSamSource(const std::vector<FixtureAnchor>& anchors, const std::vector<ProtoRect>& rects,
                          DetectorLayout layout, const std::string& inputName, int P) {
    const size_t N = anchors.size();
    const size_t C = anchors.empty() ? 1 : anchors.front().scores.size();
    // Joins one field of every anchor into a bracketed list. Because std::to_string prints six
    // decimals, cx values 10 and 20 become "[10.000000, 20.000000]".
    auto row = [&](auto get) {
        std::string r = "[";
        for (size_t i = 0; i < N; ++i) r += (i ? ", " : "") + std::to_string(get(anchors[i]));
        return r + "]";
    };
    std::string s = "def forward(self, " + inputName + "):\n";
    s += "    boxes = torch.tensor([" + row([](const FixtureAnchor& a) { return a.cx; }) + ", " +
         row([](const FixtureAnchor& a) { return a.cy; }) + ", " + row([](const FixtureAnchor& a) { return a.w; }) + ", " +
         row([](const FixtureAnchor& a) { return a.h; }) + "]).unsqueeze(0)\n";
    s += "    scores = torch.zeros([1, " + std::to_string(C) + ", " + std::to_string(N) + "])\n";
    s += "    coeffs = torch.zeros([1, 32, " + std::to_string(N) + "])\n";
    for (size_t i = 0; i < N; ++i) {
        for (size_t c = 0; c < C; ++c)
            s += "    scores[0, " + std::to_string(c) + ", " + std::to_string(i) + "] = " + anchors[i].scores[c] + "\n";
        // Coefficient 1 on its own prototype channel and 0 elsewhere makes each anchor's mask
        // logit equal that prototype.
        s += "    coeffs[0, " + std::to_string(anchors[i].proto) + ", " + std::to_string(i) + "] = 1.0\n";
    }
    // Every prototype cell starts at −10. Each rect then sets rows y0 to y1−1 and columns x0 to
    // x1−1 of its channel to +10, so {0, 0, 10, 0, 20} raises a 10×20 block.
    s += "    protos = torch.full([1, 32, " + std::to_string(P) + ", " + std::to_string(P) + "], -10.0)\n";
    for (const ProtoRect& r : rects)
        s += "    protos[0, " + std::to_string(r.channel) + ", " + std::to_string(r.y0) + ":" + std::to_string(r.y1) + ", " +
             std::to_string(r.x0) + ":" + std::to_string(r.x1) + "] = 10.0\n";
    // namedOutputs returns a dictionary of four tensors. Otherwise boxes, scores and coeffs are
    // concatenated along dim 1 into a [1, 4 + C + 32, N] tensor and returned paired with protos.
    if (layout == DetectorLayout::namedOutputs)
        s += "    return {\"boxes\": boxes, \"scores\": scores, \"mask_coeffs\": coeffs, \"mask_protos\": protos}\n";
    else
        s += "    return (torch.cat([boxes, scores, coeffs], 1), protos)\n";
    return s;
}

}  // namespace segmora::test
