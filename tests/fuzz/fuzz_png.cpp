// Arbitrary bytes as a PNG asset file and as PNG bytes in memory: the
// decoder either fails or gives a consistent buffer. The bytes in memory
// have their chunk checksums mended first, so that mutations reach the
// chunk readers and the image data behind them.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/AssetNames.h"
#include "render/ImageDecode.h"

namespace {

// Large enough for every path, small enough to keep runs quick.
constexpr uint32_t kFuzzMaxSide = 2048;

void Check(bool ok, const TDecodedImage& image)
{
    if (!ok) {
        if (image.pixels)
            std::abort();
        return;
    }
    if (!image.pixels || image.side != ImageSide(image.width, image.height) || image.width > kFuzzMaxSide ||
        image.height > kFuzzMaxSide)
        std::abort();
    // Nothing is written beside the image.
    for (uint32_t x = image.width; x < image.side; ++x)
        if (image.pixels[x] != 0)
            std::abort();
    if (!image.hasAlpha)
        for (uint32_t x = 0; x < image.width; ++x)
            if (image.pixels[x] >> 24 != 0xFF)
                std::abort();
    FreeImage(image.pixels);
}

uint32_t ReadBig32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Writes the right CRC after every whole chunk that follows the signature.
void MendChunkCrcs(std::vector<uint8_t>& bytes)
{
    size_t at = 8;
    while (at + 12 <= bytes.size()) {
        const uint32_t length = ReadBig32(&bytes[at]);
        if (length > bytes.size() - at - 12)
            return;
        const uint8_t* typeAndData = &bytes[at + 4];
        const uint32_t crc = uint32_t(crc32(0, typeAndData, 4 + length));
        uint8_t* out = &bytes[at + 8 + length];
        for (int i = 0; i < 4; ++i)
            out[i] = uint8_t(crc >> (24 - 8 * i));
        at += 12 + size_t(length);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const uint8_t kNothing = 0;
    RegisterMemoryFile(TString("fuzz/image.png"), size ? data : &kNothing, uint32_t(size));
    TDecodedImage image;
    Check(DecodePng(TString("fuzz/image.png"), image, kFuzzMaxSide), image);
    RegisterMemoryFile(TString("fuzz/image.png"), nullptr, 0);
    std::vector<uint8_t> mended(data, data + size);
    MendChunkCrcs(mended);
    Check(DecodePngBytes(mended.data(), mended.size(), "fuzz", image, kFuzzMaxSide), image);
    return 0;
}
