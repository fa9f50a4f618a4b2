// A picture document (JPEG, PNG, or a kept page) from any bytes, through leptonica. Besides not
// crashing or running away: a picture read is grey pixels of the size it gives, within the
// page limits.
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

#include "recognition/picture_file.h"
#include "scratch_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const auto picture = readPicture(writeInput("picture", data, size), 1);
    if (const PageImage* image = std::get_if<PageImage>(&picture)) {
        if (pageSizeProblem(1, image->size) ||
            image->pixels.size() != static_cast<std::size_t>(image->size.width) * image->size.height) {
            __builtin_trap();
        }
    } else if (std::get<std::string>(picture).empty()) {
        __builtin_trap();
    }
    emptyScratch();
    return 0;
}
