// A one-page PDF written out by hand, with its cross-reference table, so that no PDF software
// of the kind under test makes the fixture.
#pragma once

#include <string>
#include <vector>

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

// A page of glyph numbers in a TrueType font, as texttopdf draws text (a Type0 font, codes
// Identity-H), with no ToUnicode table. fontFile goes into its font descriptor, e.g.
// " /FontFile2 8 0 R", object 8 being a stream that is no font.
inline std::string glyphNumberedPdf(const std::string& fontFile) {
    return handMadePdf(
        "BT /F1 12 Tf 72 720 Td <002700480044> Tj ET\n",
        {"<< /Type /Font /Subtype /Type0 /BaseFont /Mono /Encoding /Identity-H "
         "/DescendantFonts [6 0 R] >>",
         "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Mono /CIDSystemInfo << /Registry "
         "(Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor 7 0 R >>",
         "<< /Type /FontDescriptor /FontName /Mono /Flags 32 /FontBBox [0 0 600 800] "
         "/ItalicAngle 0 /Ascent 800 /Descent 0 /CapHeight 800 /StemV 80" +
             fontFile + " >>",
         "<< /Length 11 >>\nstream\nnot a font\nendstream"});
}
