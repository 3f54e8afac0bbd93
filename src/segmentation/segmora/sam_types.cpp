#include "segmentation/segmora/sam_types.h"

namespace segmora {

std::optional<SamPointLabel> samPointLabelFromRawValue(int rawValue) {
    switch (rawValue) {
    case 1: return SamPointLabel::positive;
    case 0: return SamPointLabel::negative;
    default: return std::nullopt;
    }
}

SamError::SamError(Kind kind, QString payload) : kind_(kind), payload_(std::move(payload)) {
    what_ = description().toStdString();
}

QString SamError::description() const {
    switch (kind_) {
    case Kind::invalidModelOutput: return QStringLiteral("Invalid model output: ") + payload_;
    case Kind::preprocessingFailed: return QStringLiteral("Preprocessing failed: ") + payload_;
    case Kind::postprocessingFailed: return QStringLiteral("Postprocessing failed: ") + payload_;
    case Kind::imageNotSet: return QStringLiteral("Image not set. Call setImage() first.");
    case Kind::modelNotFound: return QStringLiteral("Model files not found in bundle");
    }
    return {};
}

}  // namespace segmora
