// The saver's compressed data against a plain model of the compressor: one pixel at a time,
// the clear flag, the packet of 254 bytes, and a string table that is either an exact map or
// the 5003-slot hash table with its double-hash probe. The saver's table is exact: it gives
// the map model's bytes for every picture. The hash table loses strings where a stored key of
// 0 (pixel 0 after prefix 0) cuts probe chains short; the saver's files are never longer than
// that model's and decode to the same pixels.
#include <map>
#include <random>

#include "GifTestSupport.h"

using namespace savertest;

namespace {

class ModelCompressor {
public:
    enum class Table { exact, hashed5003 };
    ModelCompressor(const Bytes& pixels, Table table) : pixels(pixels), exact(table == Table::exact) {}

    int keyZeroLost = 0; // entries for pixel 0 after prefix 0 overwritten by another

    // Sub-blocks (count byte and data) as the model writes them.
    Bytes run()
    {
        int32_t ent = nextPixel();
        std::fill(std::begin(htab), std::end(htab), -1);
        output(256);
        for (int32_t c = nextPixel(); c != 0xFFFF; c = nextPixel()) {
            if (exact) {
                const auto known = strings.find({c, ent});
                if (known != strings.end()) {
                    ent = known->second;
                    continue;
                }
                output(uint32_t(ent));
                if (freeEnt < 4096) {
                    strings[{c, ent}] = int32_t(freeEnt++);
                } else {
                    strings.clear();
                    freeEnt = 258;
                    clearFlag = true;
                    output(256);
                }
                ent = c;
                continue;
            }
            const int32_t fcode = (c << 12) + ent;
            int32_t i = (c << 4) ^ ent;
            bool found = false;
            if (htab[i] == fcode) {
                ent = codetab[i];
                continue;
            }
            if (htab[i] != -1) {
                const int32_t disp = i == 0 ? 1 : 5003 - i;
                do {
                    i -= disp;
                    if (i < 0)
                        i += 5003;
                    if (htab[i] == fcode) {
                        ent = codetab[i];
                        found = true;
                        break;
                    }
                } while (htab[i] > 0);
            }
            if (found)
                continue;
            output(uint32_t(ent));
            if (freeEnt < 4096) {
                keyZeroLost += htab[i] == 0;
                codetab[i] = uint16_t(freeEnt++);
                htab[i] = fcode;
            } else {
                std::fill(std::begin(htab), std::end(htab), -1);
                freeEnt = 258;
                clearFlag = true;
                output(256);
            }
            ent = c;
        }
        output(uint32_t(ent));
        output(257);
        return out;
    }

private:
    int32_t nextPixel() { return at < pixels.size() ? pixels[at++] : 0xFFFF; }

    void output(uint32_t code)
    {
        accumulator |= uint64_t(code) << bits;
        bits += width;
        while (bits >= 8) {
            packetByte(uint8_t(accumulator));
            accumulator >>= 8;
            bits -= 8;
        }
        if (clearFlag) {
            width = 9;
            maxCode = 511;
            clearFlag = false;
        } else if (freeEnt > maxCode) {
            ++width;
            maxCode = width == 12 ? 4096 : (1u << width) - 1;
        }
        if (code == 257) {
            if (bits > 0)
                packetByte(uint8_t(accumulator));
            flush();
        }
    }

    void packetByte(uint8_t b)
    {
        packet.push_back(b);
        if (packet.size() == 254)
            flush();
    }

    void flush()
    {
        if (packet.empty())
            return;
        out.push_back(uint8_t(packet.size()));
        out.insert(out.end(), packet.begin(), packet.end());
        packet.clear();
    }

    const Bytes& pixels;
    const bool exact;
    std::map<std::pair<int32_t, int32_t>, int32_t> strings; // (pixel, prefix) -> code
    size_t at = 0;
    int32_t htab[5003];
    uint16_t codetab[5003] = {};
    uint32_t freeEnt = 258;
    uint32_t maxCode = 511;
    int width = 9;
    bool clearFlag = false;
    uint64_t accumulator = 0;
    int bits = 0;
    Bytes packet;
    Bytes out;
};

// The sub-blocks of a saved file: from after the code-size byte to before the terminator.
Bytes subBlocksOf(const Bytes& file)
{
    const GifTrace t = traceGif(file);
    if (!t.ok)
        return {};
    size_t start = 13 + 768 + (t.graphicControl.empty() ? 0 : 8) + 10 + 1;
    return Bytes(file.begin() + long(start), file.begin() + long(t.trailerOffset - 1));
}

TEST_F(GifSaverTest, CompressedDataMatchesThePlainModelWithAnExactTable)
{
    std::mt19937 rng(77);
    std::vector<std::pair<std::string, Bytes>> pictures;
    pictures.emplace_back("random", randomBytes(200 * 150, 1));
    pictures.emplace_back("all zero", Bytes(300 * 200, 0));
    // Pixels 0, 1 and 16 only: pixel 1 after prefix 16 takes the slot of pixel 0 after prefix
    // 0, so the key 0 lands off its first slot and later probes stop at it.
    for (int k = 0; k < 12; ++k) {
        Bytes p(20000 + 5000 * size_t(k));
        const uint8_t values[] = {0, 0, 0, 1, 16, 1, 16, 0};
        for (auto& v : p)
            v = rng() % 5 == 0 ? uint8_t(rng()) : values[rng() % (k % 2 ? 8 : 3)];
        pictures.emplace_back("zeros and collisions " + std::to_string(k), p);
    }
    for (int k = 0; k < 8; ++k) {
        Bytes p = randomBytes(40000, 100 + k, 1 + k * 7);
        for (size_t i = 1; i < p.size(); ++i)
            if (rng() % 3)
                p[i] = p[i - 1];
        pictures.emplace_back("runs " + std::to_string(k), p);
    }
    int keyZeroLost = 0;
    int shorter = 0;
    for (const auto& [name, pixels] : pictures) {
        SCOPED_TRACE(name);
        const uint32_t width = 200, height = uint32_t(pixels.size() / width);
        const Bytes used(pixels.begin(), pixels.begin() + long(width) * height);
        ASSERT_EQ(save("m.gif", used, width, height), 0);
        const Bytes saved = subBlocksOf(readFile(path("m.gif")));
        EXPECT_EQ(saved, ModelCompressor(used, ModelCompressor::Table::exact).run());
        ModelCompressor hashed(used, ModelCompressor::Table::hashed5003);
        const Bytes lossy = hashed.run();
        EXPECT_LE(saved.size(), lossy.size());
        shorter += saved.size() < lossy.size();
        keyZeroLost += hashed.keyZeroLost;
        const GiflibImage decoded = decodeWithGiflib(path("m.gif"));
        ASSERT_TRUE(decoded.ok) << decoded.error;
        EXPECT_EQ(decoded.pixels, used);
    }
    EXPECT_GT(keyZeroLost, 0) << "no picture reached the case of the lost key 0";
    EXPECT_GT(shorter, 0) << "no picture came out shorter than with the lossy table";
}

} // namespace
