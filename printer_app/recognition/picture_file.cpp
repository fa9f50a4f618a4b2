#include "recognition/picture_file.h"

#include <leptonica/allheaders.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <utility>

#include "recognition/recognition_limits.h"
#include "recognition/recognition_messages.h"

namespace {

struct PixFree {
    void operator()(PIX* pix) const { pixDestroy(&pix); }
};
using OwnedPix = std::unique_ptr<PIX, PixFree>;

bool keptPage(const std::string& path) {
    unsigned char magic[2] = {0, 0};
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    const std::size_t n = std::fread(magic, 1, 2, file);
    std::fclose(file);
    return n == 2 && ((magic[0] == 0x1f && magic[1] == 0x8b) || (magic[0] == 'P' && magic[1] == '5'));
}

// Grey on white: a transparent part of a PNG is paper.
OwnedPix toGrey(OwnedPix pix) {
    if (pixGetSpp(pix.get()) == 4) pix.reset(pixAlphaBlendUniform(pix.get(), 0xffffff00));
    if (pix && (pixGetDepth(pix.get()) != 8 || pixGetColormap(pix.get()))) {
        pix.reset(pixConvertTo8(pix.get(), 0));
    }
    return pix;
}

// The size a JPEG's frame declares, read from its markers: libjpeg refuses a frame past its
// own largest (65,500 pixels a side) without saying its size.
std::optional<std::pair<unsigned, unsigned>> jpegFrameSize(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    auto byte = [&file] { return file.get(); };
    if (byte() != 0xff || byte() != 0xd8) return std::nullopt;
    while (file) {
        int marker = byte();
        if (marker != 0xff) return std::nullopt;
        while (marker == 0xff) marker = byte();  // fill bytes
        if (marker < 0 || marker == 0xd9 || marker == 0xda) return std::nullopt;  // no frame
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) continue;  // no length
        const int high = byte(), low = byte();
        if (low < 0) return std::nullopt;
        const int length = high << 8 | low;
        const bool frame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 &&
                           marker != 0xc8 && marker != 0xcc;
        if (frame) {
            unsigned char fields[5];
            if (!file.read(reinterpret_cast<char*>(fields), sizeof fields)) return std::nullopt;
            return std::make_pair(static_cast<unsigned>(fields[3] << 8 | fields[4]),
                                  static_cast<unsigned>(fields[1] << 8 | fields[2]));
        }
        if (length < 2) return std::nullopt;
        file.seekg(length - 2, std::ios::cur);
    }
    return std::nullopt;
}

std::string megabytes(unsigned long long bytes) {
    return std::to_string((bytes + 500000) / 1000000) + " MB";
}

}  // namespace

std::variant<PageImage, std::string> readPicture(const std::string& path, unsigned page) {
    if (keptPage(path)) return readPageImage(path, page);
    // Its complaints would bury the one line that says what went wrong.
    setMsgSeverity(L_SEVERITY_NONE);
    l_int32 format = 0, width = 0, height = 0, bits = 0, samples = 0, colormap = 0;
    if (findFileFormat(path.c_str(), &format) != 0 ||
        (format != IFF_JFIF_JPEG && format != IFF_PNG)) {
        return pageName(page) + " is not a picture that is read (JPEG or PNG)";
    }
    const bool jpeg = format == IFF_JFIF_JPEG;
    if (pixReadHeader(path.c_str(), &format, &width, &height, &bits, &samples, &colormap) != 0) {
        if (std::optional<std::pair<unsigned, unsigned>> declared =
                jpeg ? jpegFrameSize(path) : std::nullopt) {
            if (std::optional<std::string> problem = pageSizeProblem(
                    page, {declared->first, declared->second, recognitionDpi, recognitionDpi})) {
                return *problem;
            }
        }
        return pageName(page) + " cannot be read: its picture is damaged";
    }
    PageImage image;
    image.size = {static_cast<unsigned>(width), static_cast<unsigned>(height), recognitionDpi,
                  recognitionDpi};
    // The size is checked before the picture is decoded: a small file may declare a vast one.
    if (std::optional<std::string> problem = pageSizeProblem(page, image.size)) return *problem;
    const unsigned long long decoded =
        static_cast<unsigned long long>(width) * height * samples * bits / 8;
    if (decoded > maxPictureBytes) {
        return pageName(page) + " is too large to read: its picture takes " + megabytes(decoded) +
               " when decoded (at most " + megabytes(maxPictureBytes) + ")";
    }
    l_int32 warnings = 0;
    // A JPEG cut short or damaged fails here rather than read as half a page.
    OwnedPix pix(format == IFF_JFIF_JPEG
                ? pixReadJpeg(path.c_str(), 0, 1, &warnings, L_JPEG_READ_LUMINANCE)
                : pixRead(path.c_str()));
    if (pix) pix = toGrey(std::move(pix));
    if (!pix) return pageName(page) + " cannot be read: its picture is damaged or cut short";
    l_int32 xDpi = 0, yDpi = 0;
    pixGetResolution(pix.get(), &xDpi, &yDpi);
    // Pictures without a resolution, or with a nonsense one, are taken for scans at 300 dpi.
    if (xDpi >= static_cast<l_int32>(minPageDpi) && xDpi <= static_cast<l_int32>(maxPageDpi)) {
        image.size.xDpi = image.size.yDpi = static_cast<unsigned>(xDpi);
    }
    const l_uint32* data = pixGetData(pix.get());
    const l_int32 wordsPerLine = pixGetWpl(pix.get());
    image.pixels.resize(static_cast<std::size_t>(width) * height);
    for (l_int32 y = 0; y < height; ++y) {
        const l_uint32* line = data + static_cast<std::size_t>(y) * wordsPerLine;
        unsigned char* out = image.pixels.data() + static_cast<std::size_t>(y) * width;
        for (l_int32 x = 0; x < width; ++x) out[x] = static_cast<unsigned char>(GET_DATA_BYTE(line, x));
    }
    return image;
}
