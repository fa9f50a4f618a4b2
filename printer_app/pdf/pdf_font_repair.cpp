#include "pdf/pdf_font_repair.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <map>
#include <memory>
#include <optional>

namespace {

using GlyphCharacters = std::map<unsigned, char32_t>;  // glyph number -> Unicode character

// The characters an embedded TrueType font maps to its glyphs, read backwards from its
// Unicode cmap.
GlyphCharacters glyphCharacters(const Buffer& fontFile) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return {};
    std::unique_ptr<FT_LibraryRec_, decltype(&FT_Done_FreeType)> libraryOwner(library,
                                                                              FT_Done_FreeType);
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library, fontFile.getBuffer(), static_cast<FT_Long>(fontFile.getSize()),
                           0, &face) != 0) {
        return {};
    }
    std::unique_ptr<FT_FaceRec_, decltype(&FT_Done_Face)> faceOwner(face, FT_Done_Face);
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) return {};
    GlyphCharacters characters;
    FT_UInt glyph = 0;
    // Characters come lowest first, so a glyph drawn for several (space and no-break space) keeps
    // the plainest. Control characters are never drawn: a font that gives one its space glyph
    // must not turn the spaces into it.
    for (FT_ULong character = FT_Get_First_Char(face, &glyph); glyph != 0;
         character = FT_Get_Next_Char(face, character, &glyph)) {
        const bool control = character < 0x20 || (character >= 0x7F && character < 0xA0);
        if (!control) characters.emplace(glyph, static_cast<char32_t>(character));
    }
    return characters;
}

std::string hex16(unsigned value) {
    char digits[5];
    std::snprintf(digits, sizeof digits, "%04X", value & 0xFFFFu);
    return digits;
}

std::string utf16Hex(char32_t character) {
    if (character < 0x10000) return hex16(character);
    const char32_t rest = character - 0x10000;
    return hex16(0xD800 + (rest >> 10)) + hex16(0xDC00 + (rest & 0x3FF));
}

// A ToUnicode CMap for two-byte codes that are glyph numbers.
std::string toUnicodeCMap(const GlyphCharacters& characters) {
    std::string cmap =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
        "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    // A CMap block holds at most a hundred entries.
    constexpr std::size_t blockSize = 100;
    auto at = characters.begin();
    for (std::size_t left = characters.size(); left > 0;) {
        const std::size_t block = std::min(left, blockSize);
        cmap += std::to_string(block) + " beginbfchar\n";
        for (std::size_t i = 0; i < block; ++i, ++at) {
            cmap += "<" + hex16(at->first) + "> <" + utf16Hex(at->second) + ">\n";
        }
        cmap += "endbfchar\n";
        left -= block;
    }
    return cmap + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
}

// The embedded TrueType font of a Type0 font whose codes are glyph numbers of that font.
std::optional<QPDFObjectHandle> glyphNumberedTrueType(QPDFObjectHandle font) {
    QPDFObjectHandle descendants = font.getKey("/DescendantFonts");
    if (!descendants.isArray() || descendants.getArrayNItems() != 1) return std::nullopt;
    QPDFObjectHandle cidFont = descendants.getArrayItem(0);
    if (!cidFont.isDictionary() || !cidFont.getKey("/Subtype").isNameAndEquals("/CIDFontType2")) {
        return std::nullopt;
    }
    // Without a map, a CID is its glyph number.
    QPDFObjectHandle cidToGid = cidFont.getKey("/CIDToGIDMap");
    if (!cidToGid.isNull() && !cidToGid.isNameAndEquals("/Identity")) return std::nullopt;
    QPDFObjectHandle descriptor = cidFont.getKey("/FontDescriptor");
    if (!descriptor.isDictionary()) return std::nullopt;
    QPDFObjectHandle fontFile = descriptor.getKey("/FontFile2");
    if (!fontFile.isStream()) return std::nullopt;
    return fontFile;
}

// Whether the font's codes are glyph numbers and nothing says which characters they draw.
bool lacksToUnicode(QPDFObjectHandle font) {
    if (!font.isDictionary() || !font.getKey("/Subtype").isNameAndEquals("/Type0")) return false;
    if (font.hasKey("/ToUnicode")) return false;
    QPDFObjectHandle encoding = font.getKey("/Encoding");
    return encoding.isNameAndEquals("/Identity-H") || encoding.isNameAndEquals("/Identity-V");
}

// Gives the font a ToUnicode CMap built from its embedded font's cmap; false when it cannot.
bool addToUnicode(QPDF& pdf, QPDFObjectHandle font) {
    std::optional<QPDFObjectHandle> fontFile = glyphNumberedTrueType(font);
    if (!fontFile) return false;
    std::shared_ptr<Buffer> fontData = fontFile->getStreamData(qpdf_dl_generalized);
    GlyphCharacters characters = glyphCharacters(*fontData);
    if (characters.empty()) return false;
    font.replaceKey("/ToUnicode", pdf.newStream(toUnicodeCMap(characters)));
    return true;
}

std::string fontName(QPDFObjectHandle font, const std::string& key) {
    QPDFObjectHandle name = font.getKey("/BaseFont");
    return (name.isName() ? name.getName() : key).substr(1);
}

void addOnce(std::vector<std::string>& names, const std::string& name) {
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
}

}  // namespace

PdfFontRepair repairPdfFonts(const std::string& pdfFile) {
    QPDF pdf;
    try {
        pdf.setSuppressWarnings(true);
        pdf.processFile(pdfFile.c_str());
    } catch (const std::exception&) {
        return {};
    }
    PdfFontRepair repair;
    std::vector<std::string> lacking;  // every font that needed a ToUnicode CMap, repaired or not
    bool repaired = false;
    try {
        auto repairFonts = [&](QPDFObjectHandle resources) {
            if (!resources.isDictionary()) return;
            QPDFObjectHandle fonts = resources.getKey("/Font");
            if (!fonts.isDictionary()) return;
            for (auto& [key, font] : fonts.getDictAsMap()) {
                // A font shared by several names or pages is repaired the first time.
                if (!lacksToUnicode(font)) continue;
                const std::string name = fontName(font, key);
                addOnce(lacking, name);
                if (addToUnicode(pdf, font)) {
                    repaired = true;
                } else {
                    addOnce(repair.unmappedFonts, name);
                }
            }
        };
        for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
            repairFonts(page.getAttribute("/Resources", false));
            page.forEachFormXObject(true, [&](QPDFObjectHandle& form, QPDFObjectHandle&,
                                              const std::string&) {
                repairFonts(form.getDict().getKey("/Resources"));
            });
        }
        if (!repaired) return repair;
        QPDFWriter writer(pdf);
        writer.setOutputMemory();
        writer.write();
        std::shared_ptr<Buffer> written = writer.getBufferSharedPointer();
        repair.repairedPdf.assign(reinterpret_cast<const char*>(written->getBuffer()),
                                  written->getSize());
    } catch (const std::exception&) {
        // Half repaired is not repaired: the fonts that needed a CMap count as unmapped.
        return {{}, lacking};
    }
    return repair;
}
