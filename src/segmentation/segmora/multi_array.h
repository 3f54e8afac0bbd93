#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// A multi-dimensional array as the model runtime hands it over: shape, strides, element type and
// memory. New arrays are dense row-major float32 and own their memory; arrays read from a model
// keep the runtime's tensor alive and may be strided or of another float type.
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace segmora {

enum class ElementType { float16, float32, float64, uint8 };

class MultiArray {
public:
    MultiArray() = default;  // no array (isValid() false)

    // A dense float32 array of that shape filled with `value`. Throws std::invalid_argument on a
    // negative dimension or a size that does not fit in memory.
    static MultiArray zeros(std::vector<int64_t> shape) { return filled(std::move(shape), 0.0f); }
    static MultiArray filled(std::vector<int64_t> shape, float value);
    // A dense float32 array holding a copy of `values` (their count must match the shape).
    static MultiArray fromFloats(std::vector<int64_t> shape, std::vector<float> values);
    // A dense uint8 array of that shape, zero-filled (pixel buffers).
    static MultiArray bytes(std::vector<int64_t> shape);
    // Wraps foreign memory; `owner` keeps it alive. Strides are in elements.
    static MultiArray wrap(std::vector<int64_t> shape, std::vector<int64_t> strides, ElementType type, void* data,
                           std::shared_ptr<void> owner);

    bool isValid() const { return valid_; }
    const std::vector<int64_t>& shape() const { return shape_; }
    const std::vector<int64_t>& strides() const { return strides_; }
    ElementType elementType() const { return type_; }
    int64_t count() const { return count_; }
    int64_t dim(int axis) const { return shape_.at(axis); }
    int rank() const { return int(shape_.size()); }
    bool isDense() const;
    void* data() const { return data_; }
    // Writable float data of a dense float32 array (nullptr otherwise).
    float* floatData() const;
    uint8_t* byteData() const;

    // The same memory seen with another shape of equal element count (dense arrays only).
    MultiArray reshaped(std::vector<int64_t> shape) const;

    // Sets one element of a float array by index list.
    void setValue(const std::vector<int64_t>& index, double value);

    // Dense row-major float32 copy in shape order, following the strides and converting 16- and
    // 64-bit floats.
    std::vector<float> toFloatVector() const;
    void copyFloatsTo(float* destination) const;

private:
    std::vector<int64_t> shape_;
    std::vector<int64_t> strides_;
    ElementType type_ = ElementType::float32;
    int64_t count_ = 0;
    void* data_ = nullptr;
    std::shared_ptr<void> owner_;
    bool valid_ = false;
};

// "[1, 4, 256]".
QString shapeText(const std::vector<int64_t>& shape);

}  // namespace segmora
