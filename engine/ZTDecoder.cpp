#include "ZTDecoder.h"

#include <cstdlib>

#include "ZTCSpaceConverter.h"

ZTDecoder::ZTDecoder(ProjectData* pd, int32_t fileDescriptor, InitDecodeFrameFn initDecodeFrame,
                     DecodeFrameFn decodeFrame, DecodeAudioFn, uint32_t format)
    : fd(fileDescriptor)
    , projectData(pd)
    , targetFormat(format)
    , loaderInitDecodeFrame(initDecodeFrame)
    , loaderDecodeFrame(decodeFrame)
{
    if (pd && targetFormat == pd->colorSpace)
        targetFormat = 0;
    if (!pd)
        return;
    if (targetFormat == 0) {
        allocDisplayData(pd, &displayData);
        ownPixels = displayData.pixels;
        return;
    }
    targetData.colorSpace = targetFormat;
    targetData.width = pd->width;
    targetData.height = pd->height;
    converter = std::make_unique<ZTCSpaceConverter>();
    // A refused pair leaves displayData without pixels, and nothing is decoded.
    if (converter->setupConverter(pd, &targetData, 0, 0, nullptr) == 0)
        displayData = converter->destPicture;
}

ZTDecoder::~ZTDecoder()
{
    std::free(ownPixels);
}

DisplayData* ZTDecoder::decodeTarget()
{
    return converter ? &converter->sourcePicture : &displayData;
}

bool ZTDecoder::canDecode()
{
    // A buffer that could not be had, or a refused conversion: the loader would write
    // through a null pointer, so nothing is asked of it.
    return projectData && loaderDecodeFrame && displayData.pixels && decodeTarget()->pixels;
}

void ZTDecoder::displayFrame(uint32_t n, bool init, DisplayData* given)
{
    if (given)
        displayData = *given;
    if (!canDecode())
        return;
    if (init) {
        if (loaderInitDecodeFrame)
            loaderInitDecodeFrame(fd, projectData, decodeTarget());
        currentFrame = 0;
    }
    seek(n);
    if (init && (projectData->flags & RESET_DECODER) && loaderInitDecodeFrame)
        loaderInitDecodeFrame(0, nullptr, nullptr);
}

FrameData* ZTDecoder::frameAt(uint32_t n) const
{
    if (n == 0)
        return nullptr;
    // Playing in order asks for the frame after the one held: go on from the held record
    // rather than from frame 1, or a whole play would cost a walk per frame.
    uint32_t i = 1;
    FrameData* record = projectData->frames;
    if (currentFrame != 0 && currentFrameData && n >= currentFrame) {
        i = currentFrame;
        record = currentFrameData;
    }
    for (; i < n && record; ++i)
        record = record->next;
    return record;
}

uint32_t ZTDecoder::lastKeyFrame(uint32_t first, uint32_t n) const
{
    uint32_t key = 0;
    FrameData* record = frameAt(first);
    for (uint32_t i = first; i <= n && record; ++i, record = record->next) {
        if (record->flags & KEY_FRAME)
            key = i;
    }
    return key;
}

void ZTDecoder::decodeOne(uint32_t i, FrameData* record)
{
    currentFrame = i;
    currentFrameData = record;
    loaderDecodeFrame(record);
    if (converter)
        converter->convertFrame();
}

void ZTDecoder::decodeRange(uint32_t first, uint32_t n)
{
    FrameData* record = frameAt(first);
    for (uint32_t i = first; i <= n && record; ++i, record = record->next)
        decodeOne(i, record);
}

void ZTDecoder::restart(uint32_t n)
{
    const uint32_t key = lastKeyFrame(1, n);
    decodeRange(key ? key : 1, n);
}

void ZTDecoder::seek(uint32_t n)
{
    // A frame number past the end of the chain decodes nothing.
    FrameData* record = frameAt(n);
    if (!record)
        return;
    if (!(projectData->flags & DELTA_FRAMES)) {
        decodeOne(n, record);
        return;
    }
    const uint32_t c = currentFrame;
    if (c == 0 || n < c) {
        restart(n);
    } else if (n == c + 1) {
        decodeOne(n, record);
    } else if (n > c + 1) {
        if (const uint32_t key = lastKeyFrame(c, n))
            decodeRange(key, n);
        else if (projectData->flags & RESET_DECODER)
            restart(n);
        else
            decodeRange(c + 1, n);
    } else if (decoderReleased) {
        restart(n);
        decoderReleased = false;
    }
}
