// Documents a stranger might send to break the server, each made in a few lines: fonts cut
// short, structures nested past reason, lengths that lie, and pictures and raster pages whose
// headers declare sizes their data never has.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "support/hand_made_pdf.h"

inline std::string bigEndian32(std::uint32_t n) {
    return {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
            static_cast<char>(n)};
}

inline std::string bigEndian16(std::uint16_t n) {
    return {static_cast<char>(n >> 8), static_cast<char>(n)};
}

// A one-page PDF whose page shows "HELLO" in Courier; extra, when given, goes into the page's
// dictionary, and lengthLie, when not negative, is the /Length its content stream claims.
inline std::string helloPdf(const std::string& extra = "", long long lengthLie = -1) {
    const std::string content = "BT /F1 12 Tf 72 720 Td (HELLO) Tj ET\n";
    const std::string length =
        std::to_string(lengthLie < 0 ? static_cast<long long>(content.size()) : lengthLie);
    return pdfOfObjects({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R >> >>" + extra + " >>",
        "<< /Length " + length + " >>\nstream\n" + content + "endstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>",
    });
}

// depth arrays, each the only element of the one around it.
inline std::string nestedArrays(std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

// A page in Courier whose ToUnicode CMap breaks off in the middle of its ranges.
inline std::string malformedToUnicodePdf() {
    const std::string cmap =
        "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
        "1 begincodespacerange <00> <FF endcodespacerange\n"
        "3 beginbfrange <41> <5A [<0041> <00\n<<>> beginbfchar <4> <D800DC00DC00>\n";
    return handMadePdf("BT /F1 12 Tf 72 720 Td (HELLO) Tj ET\n",
                       {"<< /Type /Font /Subtype /Type1 /BaseFont /Courier /ToUnicode 6 0 R >>",
                        "<< /Length " + std::to_string(cmap.size()) + " >>\nstream\n" + cmap +
                            "endstream"});
}

// A baseline grey JPEG whose frame declares width × height pixels, with its tables and the
// start of a scan: a header any reader takes for a picture of that size.
inline std::string jpegDeclaring(std::uint16_t width, std::uint16_t height) {
    auto segment = [](unsigned char marker, const std::string& data) {
        return std::string{'\xff', static_cast<char>(marker)} +
               bigEndian16(static_cast<std::uint16_t>(data.size() + 2)) + data;
    };
    const std::string quantisation = std::string(1, '\0') + std::string(64, '\x01');
    // One code of one bit for the DC and for the AC differences.
    const std::string huffman = std::string("\x00\x01", 2) + std::string(15, '\0') + '\0' +
                                std::string("\x10\x01", 2) + std::string(15, '\0') + '\0';
    return std::string("\xff\xd8", 2) + segment(0xdb, quantisation) +
           segment(0xc0, std::string(1, '\x08') + bigEndian16(height) + bigEndian16(width) +
                             std::string("\x01\x01\x11\x00", 4)) +
           segment(0xc4, huffman) + segment(0xda, std::string("\x01\x01\x00\x00\x3f\x00", 6)) +
           std::string(64, '\0') + std::string("\xff\xd9", 2);
}

// A PWG raster of one 8-bit grey page of width × height pixels at 300 dpi whose header claims
// bytesPerLine bytes a line, followed by white lines of the true width.
inline std::string pwgRaster(std::uint32_t width, std::uint32_t height, std::uint32_t bytesPerLine) {
    std::string header(1796, '\0');
    auto set = [&](std::size_t at, std::uint32_t value) { header.replace(at, 4, bigEndian32(value)); };
    header.replace(0, 9, "PwgRaster");
    set(276, 300);  // HWResolution
    set(280, 300);
    set(352, width * 72 / 300);  // PageSize in points
    set(356, height * 72 / 300);
    set(372, width);
    set(376, height);
    set(384, 8);  // cupsBitsPerColor
    set(388, 8);  // cupsBitsPerPixel
    set(392, bytesPerLine);
    set(400, 18);  // cupsColorSpace: sGray
    set(420, 1);   // cupsNumColors
    set(452, 1);   // the total page count
    std::string lines;
    // Each line once, as runs of at most 128 white pixels.
    for (std::uint32_t y = 0; y < height; ++y) {
        lines += '\0';
        for (std::uint32_t x = 0; x < width; x += 128) {
            lines += static_cast<char>(std::min<std::uint32_t>(128, width - x) - 1);
            lines += '\xff';
        }
    }
    return "RaS2" + header + lines;
}
