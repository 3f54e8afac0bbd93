#include "fixture_models.h"

#include <QFile>
#include <stdexcept>

namespace segmora::test {

FixtureFolder::FixtureFolder() {
    if (!dir_.isValid()) throw std::runtime_error("no temporary folder");
}

QString FixtureFolder::model(const QString& name, const std::string& source, const QJsonObject& metadata) const {
    const QString path = file(name);
    writeScriptModel(path, source, metadata);
    return path;
}

QString FixtureFolder::text(const QString& name, const QByteArray& contents) const {
    const QString path = file(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(contents) != contents.size()) throw std::runtime_error("cannot write fixture");
    return path;
}

std::string samEncoderSource() {
    return R"(
def forward(self, image):
    return {"image_embeddings": torch.avg_pool2d(image, [16, 16])}
)";
}

static const char* kDiscs = R"(
def discs(self, px: float, py: float):
    ys = torch.arange(0.0, 256.0).view(1, 1, 256, 1) * 4.0 + 2.0
    xs = torch.arange(0.0, 256.0).view(1, 1, 1, 256) * 4.0 + 2.0
    d = torch.sqrt((xs - px) * (xs - px) + (ys - py) * (ys - py))
    radii = torch.tensor([50.0, 100.0, 200.0, 300.0]).view(1, 4, 1, 1)
    return (radii - d) / 10.0
)";

std::string samRawDecoderSource() {
    return std::string(kDiscs) + R"(
def forward(self, image_embeddings, point_coords, point_labels, mask_input, has_mask_input):
    masks = self.discs(float(point_coords[0, 0, 0]), float(point_coords[0, 0, 1]))
    return {"masks": masks, "iou_predictions": torch.tensor([[0.5, 0.9, 0.95, 0.95]])}
)";
}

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

}  // namespace segmora::test
