// SPDX-License-Identifier: GPL-3.0-or-later
// MultiArray's shape checks, dense strides, element conversion on read and the text form of shapes
// for errors.
#include "segmentation/segmora/multi_array.h"

#include <QStringList>
#include <opencv2/core.hpp>

#include <cstring>
#include <limits>
#include <stdexcept>

namespace segmora {

namespace {

// Product of the dimensions: 1 for an empty shape and 0 once any axis is 0. Throws
// std::invalid_argument on a negative axis. It also throws before a multiplication would push
// count·8 past int64, so the byte size of 8-byte elements stays representable. For example, [2, 3]
// gives 6.
int64_t elementCount(const std::vector<int64_t>& shape) {
    int64_t count = 1;
    for (int64_t d : shape) {
        if (d < 0) throw std::invalid_argument("negative dimension in shape " + shapeText(shape).toStdString());
        if (d != 0 && count > std::numeric_limits<int64_t>::max() / 8 / d)
            throw std::invalid_argument("shape too large: " + shapeText(shape).toStdString());
        count *= d;
    }
    return count;
}

// Row-major element strides: the last axis steps by 1, and each earlier axis by the next stride
// times the next dimension, with a zero dimension counted as 1. [2, 3, 4] gives [12, 4, 1], [2, 0,
// 4] gives [4, 4, 1], and rank 0 gives no strides.
std::vector<int64_t> denseStrides(const std::vector<int64_t>& shape) {
    std::vector<int64_t> strides(shape.size(), 1);
    for (int i = int(shape.size()) - 2; i >= 0; --i) strides[i] = strides[i + 1] * std::max<int64_t>(shape[i + 1], 1);
    return strides;
}

template <typename T>
float toFloat(const T& v) { return float(v); }
template <>
float toFloat(const cv::float16_t& v) { return float(v); }

// Copies a strided array of T into dense row-major floats, innermost axis in a tight loop.
template <typename T>
void gather(const T* src, const std::vector<int64_t>& shape, const std::vector<int64_t>& strides, float* dst) {
    const int rank = int(shape.size());
    // A rank-0 array is the single element at src.
    if (rank == 0) {
        *dst = toFloat(*src);
        return;
    }
    const int64_t inner = shape[rank - 1];
    const int64_t innerStride = strides[rank - 1];
    std::vector<int64_t> index(rank, 0);
    // outer counts the rows along the innermost axis; a zero outer dimension makes it 0, so
    // nothing is written.
    int64_t outer = 1;
    for (int i = 0; i < rank - 1; ++i) outer *= shape[i];
    // Each row's start is recomputed from index and the strides. For shape [2, 3] with strides [1,
    // 2] (a transposed view), row 0 reads src[0], src[2], src[4] and row 1 reads src[1], src[3],
    // src[5].
    for (int64_t o = 0; o < outer; ++o) {
        int64_t offset = 0;
        for (int i = 0; i < rank - 1; ++i) offset += index[i] * strides[i];
        const T* row = src + offset;
        if constexpr (std::is_same_v<T, float>) {
            // A contiguous float row is copied whole; every other row is read element by element,
            // innerStride apart.
            if (innerStride == 1) {
                std::memcpy(dst, row, size_t(inner) * sizeof(float));
                dst += inner;
            } else {
                for (int64_t k = 0; k < inner; ++k) *dst++ = row[k * innerStride];
            }
        } else {
            for (int64_t k = 0; k < inner; ++k) *dst++ = toFloat(row[k * innerStride]);
        }
        // Advances index like an odometer: the second-to-last axis first, carrying into earlier
        // axes when one wraps back to 0.
        for (int i = rank - 2; i >= 0; --i) {
            if (++index[i] < shape[i]) break;
            index[i] = 0;
        }
    }
}

}  // namespace

// Used in error messages; an empty shape gives "[]".
QString shapeText(const std::vector<int64_t>& shape) {
    QStringList parts;
    for (int64_t d : shape) parts << QString::number(d);
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

MultiArray MultiArray::filled(std::vector<int64_t> shape, float value) {
    const int64_t count = elementCount(shape);
    auto storage = std::make_shared<std::vector<float>>(size_t(count), value);
    MultiArray a;
    // Strides are computed from shape before it is moved into shape_.
    a.strides_ = denseStrides(shape);
    a.shape_ = std::move(shape);
    a.type_ = ElementType::float32;
    a.count_ = count;
    // data_ points into the vector that owner_ holds. Copies of the array share owner_, so the
    // buffer lives as long as any copy.
    a.data_ = storage->data();
    a.owner_ = std::move(storage);
    a.valid_ = true;
    return a;
}

MultiArray MultiArray::fromFloats(std::vector<int64_t> shape, std::vector<float> values) {
    const int64_t count = elementCount(shape);
    // Throws when the value count differs from the shape's element count; the element type stays
    // the float32 default.
    if (count != int64_t(values.size()))
        throw std::invalid_argument("value count does not match shape " + shapeText(shape).toStdString());
    auto storage = std::make_shared<std::vector<float>>(std::move(values));
    MultiArray a;
    a.strides_ = denseStrides(shape);
    a.shape_ = std::move(shape);
    a.count_ = count;
    a.data_ = storage->data();
    a.owner_ = std::move(storage);
    a.valid_ = true;
    return a;
}

MultiArray MultiArray::bytes(std::vector<int64_t> shape) {
    const int64_t count = elementCount(shape);
    auto storage = std::make_shared<std::vector<uint8_t>>(size_t(count), uint8_t(0));
    MultiArray a;
    a.strides_ = denseStrides(shape);
    a.shape_ = std::move(shape);
    a.type_ = ElementType::uint8;
    a.count_ = count;
    a.data_ = storage->data();
    a.owner_ = std::move(storage);
    a.valid_ = true;
    return a;
}

// Strides must have the shape's rank; apart from that, strides and data are taken as given, and
// owner_ decides how long data lives. count_ is taken from shape before shape is moved.
MultiArray MultiArray::wrap(std::vector<int64_t> shape, std::vector<int64_t> strides, ElementType type, void* data,
                            std::shared_ptr<void> owner) {
    if (strides.size() != shape.size()) throw std::invalid_argument("strides and shape differ in rank");
    MultiArray a;
    a.count_ = elementCount(shape);
    a.shape_ = std::move(shape);
    a.strides_ = std::move(strides);
    a.type_ = type;
    a.data_ = data;
    a.owner_ = std::move(owner);
    a.valid_ = true;
    return a;
}

MultiArray MultiArray::reshaped(std::vector<int64_t> shape) const {
    // Only a dense array with the same element count can be reshaped. The result is a copy of this
    // array, sharing its memory and owner, with dense strides for the new shape, e.g. [1, 4, 256]
    // to [4, 256].
    if (!isDense() || elementCount(shape) != count_) throw std::invalid_argument("cannot reshape to " + shapeText(shape).toStdString());
    MultiArray a = *this;
    a.strides_ = denseStrides(shape);
    a.shape_ = std::move(shape);
    return a;
}

// Dense means exactly the strides denseStrides gives, so shape [1, 3] with strides [7, 1] is not
// dense even though its elements are contiguous.
bool MultiArray::isDense() const { return strides_ == denseStrides(shape_); }

// Null for an invalid array, another element type or non-dense strides.
float* MultiArray::floatData() const {
    return (valid_ && type_ == ElementType::float32 && isDense()) ? static_cast<float*>(data_) : nullptr;
}

uint8_t* MultiArray::byteData() const {
    return (valid_ && type_ == ElementType::uint8 && isDense()) ? static_cast<uint8_t*>(data_) : nullptr;
}

// Each index must lie inside its axis, else std::out_of_range. The element offset is the
// stride-weighted sum, e.g. index [1, 2] with strides [3, 1] gives 5, and the value is converted
// to the element type.
void MultiArray::setValue(const std::vector<int64_t>& index, double value) {
    if (index.size() != shape_.size()) throw std::out_of_range("index rank does not match the array");
    int64_t offset = 0;
    for (size_t i = 0; i < index.size(); ++i) {
        if (index[i] < 0 || index[i] >= shape_[i]) throw std::out_of_range("index outside the array");
        offset += index[i] * strides_[i];
    }
    switch (type_) {
    case ElementType::float16: static_cast<cv::float16_t*>(data_)[offset] = cv::float16_t(float(value)); break;
    case ElementType::float32: static_cast<float*>(data_)[offset] = float(value); break;
    case ElementType::float64: static_cast<double*>(data_)[offset] = value; break;
    case ElementType::uint8: static_cast<uint8_t*>(data_)[offset] = uint8_t(value); break;
    }
}

void MultiArray::copyFloatsTo(float* dst) const {
    // destination must hold count() floats; nothing is written for an invalid or empty array.
    // Dense float32 is one memcpy; every other layout goes through gather in shape order.
    if (!valid_ || count_ == 0) return;
    if (type_ == ElementType::float32 && isDense()) {
        std::memcpy(dst, data_, size_t(count_) * sizeof(float));
        return;
    }
    switch (type_) {
    case ElementType::float16: gather(static_cast<const cv::float16_t*>(data_), shape_, strides_, dst); break;
    case ElementType::float32: gather(static_cast<const float*>(data_), shape_, strides_, dst); break;
    case ElementType::float64: gather(static_cast<const double*>(data_), shape_, strides_, dst); break;
    case ElementType::uint8: gather(static_cast<const uint8_t*>(data_), shape_, strides_, dst); break;
    }
}

std::vector<float> MultiArray::toFloatVector() const {
    // An invalid array gives an empty vector.
    std::vector<float> out(size_t(valid_ ? count_ : 0));
    copyFloatsTo(out.data());
    return out;
}

}  // namespace segmora
