// A page's picture as the recognition program reads it: a page the raster job kept
// (page_image.h), or a JPEG or PNG document as the client sent it, decoded here, within the
// program's limits, rather than in the server.
#pragma once

#include <string>
#include <variant>

#include "recognition/page_image.h"

// The picture at path as 8-bit grey, or why it cannot be read. page counts from 1.
std::variant<PageImage, std::string> readPicture(const std::string& path, unsigned page);
