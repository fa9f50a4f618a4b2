// Pictures of a known text, made for the tests by Ghostscript (Debian: ghostscript) from
// PostScript: the lines set in DejaVu Sans (fonts-dejavu-core) on A4 pages and rendered at
// 300 dpi, as a scanner or a phone sends a page.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "support/tool_process.h"
#include "temp_dir.h"

inline const std::string ghostscriptProgram = "/usr/bin/gs";

// Each page's lines in 12-point type from the top left, each page a vector of lines; a page
// without lines is blank. grey is the ink, from 0 (black) to 1 (white).
inline std::string textPages(const std::vector<std::vector<std::string>>& pages, double grey = 0) {
    std::string ps = "%!PS\n<< /PageSize [595 842] >> setpagedevice\n";
    for (const auto& lines : pages) {
        ps += "/DejaVuSans findfont 12 scalefont setfont " + std::to_string(grey) + " setgray\n";
        int y = 770;
        for (const std::string& line : lines) {
            std::string escaped;
            for (char c : line) {
                if (c == '(' || c == ')' || c == '\\') escaped += '\\';
                escaped += c;
            }
            ps += "72 " + std::to_string(y) + " moveto (" + escaped + ") show\n";
            y -= 18;
        }
        ps += "showpage\n";
    }
    return ps;
}

// How clients send a page as a picture, and the Ghostscript device that makes it.
struct PictureFormat {
    const char* mimeType;
    const char* file;
    std::vector<std::string> device;
};

// 8-bit grey for the rasters, as the printer asks of its clients.
inline const PictureFormat pictureFormats[] = {
    {"image/jpeg", "page.jpg", {"-sDEVICE=jpeggray", "-dJPEGQ=90"}},
    {"image/png", "page.png", {"-sDEVICE=pnggray"}},
    {"image/pwg-raster", "page.pwg", {"-sDEVICE=pwgraster", "-dcupsColorSpace=18", "-dcupsBitsPerColor=8"}},
    {"image/urf", "page.urf", {"-sDEVICE=urf", "-dcupsColorSpace=18", "-dcupsBitsPerColor=8"}},
    // A scanned PDF: each page one picture, no text.
    {"application/pdf", "scan.pdf", {"-sDEVICE=pdfimage8"}},
};

// Renders postScript at 300 dpi into dir / file with the device's options; Ghostscript's
// complaint, empty when it made the file. A %d in file numbers the pages.
inline std::string renderPictures(const TempDir& dir, const std::string& postScript,
                                  const std::string& file, const std::vector<std::string>& device) {
    dir.write("pictures.ps", postScript);
    std::vector<std::string> arguments{"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-r300"};
    arguments.insert(arguments.end(), device.begin(), device.end());
    arguments.insert(arguments.end(), {"-o", dir / file, dir / "pictures.ps"});
    ProcessResult made = run(ghostscriptProgram, arguments, dir.path());
    const bool numbered = file.find('%') != std::string::npos;
    if (made.exitStatus != 0 || (!numbered && !dir.has(file))) return "gs: " + made.out + made.err;
    return "";
}

// How close two byte strings are, from 0 to 1: one less the edits that turn one into the other
// (Levenshtein) over the longer's length. Recognition is not exact, so its text, and the Braille
// cells made of it, are held to a ratio rather than to equality.
inline double closeness(const std::string& a, const std::string& b) {
    if (a.empty() && b.empty()) return 1;
    std::vector<std::size_t> row(b.size() + 1), next(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        next[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            next[j] = std::min({row[j] + 1, next[j - 1] + 1, row[j - 1] + (a[i - 1] != b[j - 1])});
        }
        std::swap(row, next);
    }
    return 1.0 - static_cast<double>(row[b.size()]) / static_cast<double>(std::max(a.size(), b.size()));
}

// A valid PNG of width by height white pixels, grey of 8 bits unless colourType and bits (as PNG
// numbers them) say otherwise, which compresses to next to nothing: a small file that declares
// a vast picture, whose data inflates to width × height × the bytes a pixel.
inline std::string whitePng(std::uint32_t width, std::uint32_t height, int colourType = 0,
                            int bits = 8) {
    auto bigEndian = [](std::uint32_t n) {
        return std::string{static_cast<char>(n >> 24), static_cast<char>(n >> 16),
                           static_cast<char>(n >> 8), static_cast<char>(n)};
    };
    auto chunk = [&](const std::string& type, const std::string& data) {
        const std::string body = type + data;
        const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
        return bigEndian(static_cast<std::uint32_t>(data.size())) + body + bigEndian(static_cast<std::uint32_t>(crc));
    };
    std::string pixels;
    z_stream z{};
    deflateInit2(&z, 1, Z_DEFLATED, 15, 9, Z_RLE);
    const int samples = colourType == 6 ? 4 : colourType == 2 ? 3 : colourType == 4 ? 2 : 1;
    std::string row(1 + static_cast<std::size_t>(width) * samples * bits / 8, '\xff');
    row[0] = 0;  // no filter
    char out[65536];
    for (std::uint32_t y = 0; y <= height; ++y) {
        z.next_in = reinterpret_cast<Bytef*>(row.data());
        z.avail_in = y < height ? static_cast<uInt>(row.size()) : 0;
        do {
            z.next_out = reinterpret_cast<Bytef*>(out);
            z.avail_out = sizeof out;
            deflate(&z, y < height ? Z_NO_FLUSH : Z_FINISH);
            pixels.append(out, sizeof out - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    const std::string header = bigEndian(width) + bigEndian(height) + static_cast<char>(bits) +
                               static_cast<char>(colourType) + std::string(3, '\0');
    return "\x89PNG\r\n\x1a\n" + chunk("IHDR", header) + chunk("IDAT", pixels) + chunk("IEND", "");
}
