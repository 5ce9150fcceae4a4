// A test picture with the colour spread of a photograph: smooth gradients with noise.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace benchpictures {

// width x height packed BGR3 pixels; the same `seed` gives the same picture.
inline std::vector<uint8_t> photoLike(uint32_t width, uint32_t height, uint32_t seed)
{
    std::vector<uint8_t> out(size_t(width) * height * 3);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> noise(-10, 10);
    auto clamp = [](int v) { return uint8_t(std::clamp(v, 0, 255)); };
    uint8_t* p = out.data();
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x, p += 3) {
            const double fx = double(x) / width, fy = double(y) / height;
            p[2] = clamp(int(255 * fx * (1 - 0.5 * fy)) + noise(random));
            p[1] = clamp(int(255 * fy * (0.5 + 0.5 * fx)) + noise(random));
            p[0] = clamp(int(128 + 100 * (fx - fy)) + noise(random));
        }
    return out;
}

} // namespace benchpictures
