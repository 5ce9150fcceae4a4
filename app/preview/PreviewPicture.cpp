/*
 * Turns what the preview panel holds into things it can draw, with no state kept between calls. A
 * picture's size is shrunk until it fits the video area. A sound buffer is sampled down to one
 * vertical line per column. A decoded frame buffer either becomes an image that reads the buffer
 * directly or is converted into a 32-bit image, which the reference form of bufferToImage reuses
 * when its size and format still match. The save popup's ids map to saver names through one table,
 * and a painted logo stands in when no project is open.
 */
#include "preview/PreviewPicture.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include <QFont>
#include <QLinearGradient>
#include <QPainter>

#include "MenuIds.h"

namespace preview {

QSize fitVideoSize(int panelWidth, int panelHeight, int used, int pictureWidth, int pictureHeight)
{
    // A sound-only project has no picture: without this the aspect ratio divides by zero and a
    // panel too low for the label row and slider never lets the loop end.
    if (pictureWidth <= 0 || pictureHeight <= 0)
        return {0, 0};
    // Halved before doubling, so the limit is rounded down: a 500-pixel panel gives 166 * 2 = 332,
    // not 333.
    const int maxWidth = (panelWidth / 3) * 2;
    const int room = panelHeight - used;
    const double ratio = double(pictureHeight) / double(pictureWidth);
    int pw = pictureWidth;
    int ph = pictureHeight;
    // Only shrinks, one column at a time, truncating the height. For example, a 640 x 480 picture
    // in a 600 x 400 panel with 100 used gives maxWidth 400, room 300 and ratio 0.75, and the loop
    // stops at 400 x 300. A picture that already fits comes back unchanged.
    while (pw > maxWidth || ph > room) {
        --pw;
        // When room is negative, no height can satisfy it, so the width runs down to zero and the
        // loop ends here.
        if (pw <= 0)
            return {0, 0};
        ph = int(ratio * pw);
    }
    return {pw, ph};
}

namespace {

int16_t sample16(const uint8_t* sound, uint32_t index)
{
    // Little-endian, whatever the alignment of the buffer.
    return int16_t(uint16_t(sound[2 * index]) | uint16_t(sound[2 * index + 1]) << 8);
}

} // namespace

std::vector<WaveLine> waveformLines(uint32_t channels, uint32_t bitsPerSample, const uint8_t* sound,
                                    uint32_t size, int w, int h)
{
    std::vector<WaveLine> lines;
    if (w < 2 || h < 2 || !sound)
        return lines;
    // Bytes of one sample frame across all channels; it is also the step the reads below take
    // through the buffer.
    uint32_t frameBytes = 0;
    if (channels == 1 && bitsPerSample == 8)
        frameBytes = 1;
    else if (channels == 1 && bitsPerSample == 16)
        frameBytes = 2;
    else if (channels == 2 && bitsPerSample == 8)
        frameBytes = 2;
    else if (channels == 2 && bitsPerSample == 16)
        frameBytes = 4;
    else
        return lines;

    // One column is left out of the w available, and mid is the vertical centre each line is drawn
    // symmetrically about.
    const uint32_t L = uint32_t(w - 1);
    const double mid = (h - 1) * 0.5;
    // k is the smallest step that leaves no more lines than columns. For example, 4000 bytes of
    // 16-bit stereo with w = 201 gives L = 200, and k climbs to 5 so that n = 4000 / 20 = 200.
    uint32_t k = 1;
    uint32_t n = size / frameBytes;
    while (n > L) {
        ++k;
        n = size / (frameBytes * k);
    }
    // Reached when the buffer is smaller than one sample frame.
    if (n == 0)
        return lines;
    // Centres the lines when fewer lines than columns remain: L = 200 and n = 150 give an offset
    // of 25.
    const uint32_t offset = (L % n) / 2;
    const double scale = h - 1;
    lines.reserve(n);
    for (uint32_t l = 0; l < n; ++l) {
        double v = 0;
        if (channels == 1 && bitsPerSample == 8) {
            // 8-bit samples are unsigned around 127. v is a half length in pixels, so a full-scale
            // sample reaches about half of h - 1 on each side of mid.
            v = (double(sound[k * l]) - 127) * scale / 255;
        } else if (channels == 1) {
            // The 16-bit sample is signed; the two constants net to +1, so 32767 gives 32768 *
            // scale / 65535, about half the height.
            v = (double(sample16(sound, k * l)) + 32768 - 32767) * scale / 65535;
        } else if (bitsPerSample == 8) {
            // Stereo shows the mean of the two channels of each sampled frame.
            v = ((double(sound[2 * k * l]) + sound[2 * k * l + 1]) * 0.5 - 127) * scale / 255;
        } else {
            const double a = sample16(sound, 2 * k * l);
            const double b = sample16(sound, 2 * k * l + 1);
            v = ((a + 32768 + b + 32768) * 0.5 - 32767) * scale / 65535;
        }
        lines.push_back({int(l + offset), int(mid - v), int(mid + v)});
    }
    return lines;
}

namespace {

QImage::Format imageFormat(uint32_t colorSpace)
{
    return colorSpace == FOURCC_LUT8 ? QImage::Format_Indexed8 : QImage::Format_RGB32;
}

} // namespace

void bufferToImage(QImage& image, uint32_t colorSpace, const DisplayData& buffer, int width, int height,
                   const PaletteEntry* palette)
{
    // Width rounded up to a multiple of 4, so 321 becomes 324; a negative width or height becomes
    // 0 and gives a null image below.
    const int imageWidth = (std::max(width, 0) + 3) & ~3;
    const int imageHeight = std::max(height, 0);
    const bool known = colorSpace == FOURCC_LUT8 || colorSpace == FOURCC_BGR3 || colorSpace == FOURCC_R555;
    if (!known || !buffer.pixels || !palette || imageWidth == 0 || imageHeight == 0) {
        image = QImage();
        return;
    }
    // Bytes one pixel takes in the source buffer, used both for the stride check and to count the
    // columns a row really holds.
    const int bytesPerPixel = colorSpace == FOURCC_LUT8 ? 1 : colorSpace == FOURCC_BGR3 ? 3 : 2;
    // Palette pictures and blue-green-red bytes are pictures the toolkit reads as they are: the
    // image looks at the buffer through its stride instead of copying it. Valid as long as the
    // buffer is.
    const bool whole = uint64_t(buffer.bytesPerLine) >= uint64_t(imageWidth) * bytesPerPixel &&
                       buffer.height >= uint32_t(imageHeight) && buffer.bytesPerLine <= INT32_MAX;
    // R555 has no toolkit format matching its bytes, so it always takes the converting path.
    if (whole && colorSpace != FOURCC_R555) {
        const QImage::Format format = colorSpace == FOURCC_LUT8 ? QImage::Format_Indexed8 : QImage::Format_BGR888;
        image = QImage(static_cast<const uchar*>(buffer.pixels), imageWidth, imageHeight, qsizetype(buffer.bytesPerLine),
                       format);
        // Reads 256 palette entries, so a LUT8 palette must hold all 256.
        if (colorSpace == FOURCC_LUT8) {
            QList<QRgb> table(256);
            for (int i = 0; i < 256; ++i)
                table[i] = qRgb(palette[i].red, palette[i].green, palette[i].blue);
            image.setColorTable(table);
        }
        return;
    }
    // Decided before allocating: a picture the image only looks at needs no storage of its own.
    const QImage::Format format = imageFormat(colorSpace);
    // An image still looking at this very buffer is replaced, so the rows copied below land in
    // storage of its own rather than in the source.
    if (image.format() != format || image.width() != imageWidth || image.height() != imageHeight ||
        image.constBits() == buffer.pixels)
        image = QImage(imageWidth, imageHeight, format);
    // A failed allocation leaves the image null, which the caller treats like any other null
    // image.
    if (image.isNull())
        return;
    // Only what the buffer really holds is read: its rows may be shorter or fewer than the
    // image's when a loader describes its pictures inconsistently.
    const int columns = int(std::min<uint64_t>(uint64_t(imageWidth), buffer.bytesPerLine / bytesPerPixel));
    const int rows = int(std::min<uint64_t>(uint64_t(imageHeight), buffer.height));
    // Clears what the copy will not cover, so a reused image shows black there and not its
    // previous frame.
    if (columns < imageWidth || rows < imageHeight)
        image.fill(0);

    if (colorSpace == FOURCC_LUT8) {
        QList<QRgb> table(256);
        for (int i = 0; i < 256; ++i)
            table[i] = qRgb(palette[i].red, palette[i].green, palette[i].blue);
        image.setColorTable(table);
        for (int y = 0; y < rows; ++y)
            std::memcpy(image.scanLine(y), buffer.pixels + size_t(y) * buffer.bytesPerLine, size_t(columns));
        return;
    }
    for (int y = 0; y < rows; ++y) {
        const uint8_t* in = buffer.pixels + size_t(y) * buffer.bytesPerLine;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        if (colorSpace == FOURCC_BGR3) {
            for (int x = 0; x < columns; ++x, in += 3)
                out[x] = 0xFF000000u | uint32_t(in[2]) << 16 | uint32_t(in[1]) << 8 | in[0];
        } else {
            for (int x = 0; x < columns; ++x, in += 2) {
                // Each 5-bit channel of the little-endian word is moved to the top of its 8 bits,
                // so 0x7FFF becomes 0xFFF8F8F8.
                const uint32_t v = uint32_t(in[0]) | uint32_t(in[1]) << 8;
                out[x] = 0xFF000000u | ((v >> 10) & 31) << 19 | ((v >> 5) & 31) << 11 | (v & 31) << 3;
            }
        }
    }
}

// Starts from an empty image, so it never reuses storage and always allocates when it has to copy.
QImage bufferToImage(uint32_t colorSpace, const DisplayData& buffer, int width, int height,
                     const PaletteEntry* palette)
{
    QImage image;
    bufferToImage(image, colorSpace, buffer, width, height, palette);
    return image;
}

// Searched in order by saverName, so if an id appeared twice only its first entry would be found.
const SaveMenuEntry kSaveMenuEntries[] = {
    {MenuId::SaveAnimationAs, MenuId::SaveAvi, "AVI"},
    {MenuId::SaveAnimationAs, MenuId::SaveFlc, "FLC"},
    {MenuId::SaveAnimationAs, MenuId::SaveFli, "FLI"},
    {MenuId::SaveAnimationAs, MenuId::SaveGifAnim, "GIF-Anim"},
    {MenuId::SaveAnimationAs, MenuId::SaveMpeg1, "MPEG-I"},
    {MenuId::SaveAnimationAs, MenuId::SaveMpeg12, "MPEG"},
    {MenuId::SaveAnimationAs, MenuId::SaveQuicktime, "Quicktime"},
    {MenuId::SavePictureAs, MenuId::SaveBmp, "BMP"},
    {MenuId::SavePictureAs, MenuId::SaveGif, "GIF"},
    {MenuId::SavePictureAs, MenuId::SaveJpeg, "JPEG"},
    {MenuId::SavePictureAs, MenuId::SaveTga, "TGA"},
    {MenuId::SavePictureAs, MenuId::SaveVideoData, "Video Data"},
    {MenuId::SaveSoundAs, MenuId::SaveMpegAudio, "MPEG-Audio"},
    {MenuId::SaveSoundAs, MenuId::SaveWav, "WAV"},
};
const int kSaveMenuEntryCount = int(std::size(kSaveMenuEntries));

const char* saverName(int id)
{
    for (const SaveMenuEntry& e : kSaveMenuEntries)
        if (e.id == id)
            return e.saverName;
    return nullptr;
}

QPixmap logo(int displayDepth)
{
    // ztlogo8 keeps to a few flat colours an 8-bit display can give; ztlogo24 shades.
    const bool few = displayDepth <= 8;
    QPixmap pm(240, 180);
    QPainter p(&pm);
    if (few) {
        p.fillRect(pm.rect(), QColor(0, 0, 128));
    } else {
        QLinearGradient bg(0, 0, 0, 180);
        bg.setColorAt(0, QColor(20, 30, 70));
        bg.setColorAt(1, QColor(90, 20, 60));
        p.fillRect(pm.rect(), bg);
    }
    // A film strip across the middle.
    p.fillRect(QRect(0, 50, 240, 80), QColor(30, 30, 30));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // Sprocket holes every 16 pixels, along the top and bottom edges of the strip, which spans y =
    // 50 to 130.
    for (int x = 6; x < 240; x += 16) {
        p.drawRect(x, 54, 8, 6);
        p.drawRect(x, 120, 8, 6);
    }
    // Four frames, 50 wide and 58 apart, starting at x = 8, 66, 124 and 182; the last ends at 232.
    for (int i = 0; i < 4; ++i) {
        const QColor c = few ? QColor(i % 2 ? 255 : 0, 255, i < 2 ? 0 : 255) : QColor::fromHsv(i * 70, 160, 220);
        p.setBrush(c);
        p.drawRect(8 + i * 58, 64, 50, 52);
    }
    p.setPen(few ? QColor(255, 255, 0) : QColor(250, 220, 120));
    p.setFont(QFont(QStringLiteral("Serif"), 22, QFont::Bold));
    p.drawText(QRect(0, 136, 240, 40), Qt::AlignCenter, QStringLiteral("Zoetra"));
    return pm;
}

} // namespace preview
