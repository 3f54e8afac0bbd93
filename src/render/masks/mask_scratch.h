#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// MaskScratch, a pooled work buffer for the mask algorithms, so that repeated analyses of large
// masks reuse memory.
#include <cstddef>
#include <vector>

namespace tessivo {

// A temporary work buffer for the mask algorithms (distance maps, visited maps, queues). Buffers
// are handed back to a small process-wide pool when done, so repeated analyses of large masks
// reuse memory instead of mapping fresh pages each time; the pool is emptied with the caches.
// The contents are not initialised.
class MaskScratch {
public:
    explicit MaskScratch(size_t bytes);
    ~MaskScratch();
    MaskScratch(const MaskScratch&) = delete;
    MaskScratch& operator=(const MaskScratch&) = delete;

    template <typename T> T* as() { return reinterpret_cast<T*>(buffer_.data()); }

private:
    std::vector<unsigned char> buffer_;
};

}  // namespace tessivo
