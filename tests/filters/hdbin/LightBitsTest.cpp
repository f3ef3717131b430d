// Light bits of a run against a direct model at every processor level: runs
// that start and end anywhere in a byte or a group of sixteen, runs reaching
// the right end of rows whose width is no multiple of sixteen (rows held in
// buffers of exactly their width, so a read past them shows under the
// sanitizers), and bits outside the run or after the row left alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "EveryCpuLevel.h"
#include "filters/hdbin/LightBits.h"

namespace {

using namespace vrx;

constexpr uint8_t kGuard = 0xA5;

struct RowCase {
    uint32_t width;
    std::vector<uint8_t> gray, flags;
};

RowCase RandomRow(std::mt19937& random, uint32_t width) {
    RowCase row{width, std::vector<uint8_t>(width), std::vector<uint8_t>(width)};
    for (uint32_t x = 0; x < width; ++x) {
        row.gray[x] = static_cast<uint8_t>(random());
        row.flags[x] = static_cast<uint8_t>(random() % 4);
    }
    return row;
}

// out (row bytes plus guard bytes) after the run, by the rule itself.
std::vector<uint8_t> ModelBits(const RowCase& row, uint32_t left, uint32_t right, const LightLevels& levels,
                               bool edge, size_t bytes) {
    std::vector<uint8_t> out(bytes, 0);
    out.resize(bytes + 2, kGuard);
    for (uint32_t x = left; x <= right; ++x) {
        const uint8_t level = edge ? levels.byFlag[row.flags[x] & 3] : levels.byFlag[0];
        if (row.gray[x] >= level) out[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
    return out;
}

TEST(LightBits, EveryRunMatchesTheRuleAtEveryLevel) {
    vrxtest::ForEveryCpuLevel([](CpuLevel) {
        std::mt19937 random(5);
        for (uint32_t width : {1u, 7u, 16u, 17u, 31u, 64u, 83u}) {
            const RowCase row = RandomRow(random, width);
            const size_t bytes = (width + 7) / 8;
            for (int trial = 0; trial < 200; ++trial) {
                // Every fourth run reaches the row's last column.
                const uint32_t left = random() % width;
                const uint32_t right = trial % 4 == 0 ? width - 1 : left + random() % (width - left);
                const auto flat = static_cast<uint8_t>(random());
                const LightLevels levels{{flat, flat, static_cast<uint8_t>(random()), static_cast<uint8_t>(random())}};
                for (bool edge : {false, true}) {
                    std::vector<uint8_t> out(bytes, 0);
                    out.resize(bytes + 2, kGuard);
                    if (edge)
                        SetLightBitsEdge(out.data(), row.gray.data(), row.flags.data(), left, right, levels, width);
                    else
                        SetLightBitsFlat(out.data(), row.gray.data(), left, right, levels.byFlag[0], width);
                    ASSERT_EQ(out, ModelBits(row, left, right, levels, edge, bytes))
                        << "width " << width << ", columns " << left
                        << ".." << right << (edge ? ", edge" : ", flat");
                }
            }
        }
    });
}

}  // namespace
