// PDFs written out by hand, with their cross-reference tables, so that no PDF software of the
// kind under test makes the fixtures.
#pragma once

#include <string>
#include <vector>

// A PDF of these objects, numbered from 1 in their order, the first the document's catalog.
inline std::string pdfOfObjects(const std::vector<std::string>& objects) {
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t offset : offsets) {
        std::string number = std::to_string(offset);
        pdf += std::string(10 - number.size(), '0') + number + " 00000 n \n";
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

// The page draws `content` with its font /F1, the first of fontObjects, which are numbered
// from 5 on and may refer to each other by those numbers. contentFilter (" /Filter ...") says
// how content is encoded.
inline std::string handMadePdf(const std::string& content,
                               const std::vector<std::string>& fontObjects,
                               const std::string& contentFilter = "") {
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + std::to_string(content.size()) + contentFilter + " >>\nstream\n" +
            content + "endstream",
    };
    objects.insert(objects.end(), fontObjects.begin(), fontObjects.end());
    return pdfOfObjects(objects);
}

// A one-page PDF that shows lines of text in Courier.
inline std::string pdfShowing(const std::vector<std::string>& lines) {
    std::string content = "BT /F1 12 Tf 72 720 Td 14 TL\n";
    for (const std::string& line : lines) content += "(" + line + ") Tj T*\n";
    content += "ET\n";
    return handMadePdf(content, {"<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>"});
}

// A page of glyph numbers in a TrueType font, as texttopdf draws text (a Type0 font, codes
// Identity-H), with no ToUnicode table. fontFile goes into its font descriptor, e.g.
// " /FontFile2 8 0 R", object 8 being a stream of fontProgram, by default no font at all.
inline std::string glyphNumberedPdf(const std::string& fontFile,
                                    const std::string& fontProgram = "not a font") {
    return handMadePdf(
        "BT /F1 12 Tf 72 720 Td <002700480044> Tj ET\n",
        {"<< /Type /Font /Subtype /Type0 /BaseFont /Mono /Encoding /Identity-H "
         "/DescendantFonts [6 0 R] >>",
         "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Mono /CIDSystemInfo << /Registry "
         "(Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor 7 0 R >>",
         "<< /Type /FontDescriptor /FontName /Mono /Flags 32 /FontBBox [0 0 600 800] "
         "/ItalicAngle 0 /Ascent 800 /Descent 0 /CapHeight 800 /StemV 80" +
             fontFile + " >>",
         "<< /Length " + std::to_string(fontProgram.size()) + " >>\nstream\n" + fontProgram +
             "\nendstream"});
}

// An A4 page `pages` times over, each drawing the same 8-bit grey picture over the whole page
// as a scanner makes it: width by height pixels, `pixels` encoded as filter (" /Filter ...")
// says. The picture is stored once, however many pages show it.
inline std::string scannedPdf(int pages, int width, int height, const std::string& pixels,
                              const std::string& filter = "") {
    const std::string draw = "q 595 0 0 842 0 0 cm /Scan Do Q\n";
    std::string kids;
    for (int k = 0; k < pages; ++k) kids += std::to_string(5 + k) + " 0 R ";
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>",
        "<< /Type /XObject /Subtype /Image /Width " + std::to_string(width) + " /Height " +
            std::to_string(height) + " /ColorSpace /DeviceGray /BitsPerComponent 8 /Length " +
            std::to_string(pixels.size()) + filter + " >>\nstream\n" + pixels + "\nendstream",
        "<< /Length " + std::to_string(draw.size()) + " >>\nstream\n" + draw + "endstream",
    };
    for (int k = 0; k < pages; ++k) {
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
                          "/Resources << /XObject << /Scan 3 0 R >> >> >>");
    }
    return pdfOfObjects(objects);
}
