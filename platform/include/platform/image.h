// Picture files.
#pragma once
#include <string>

namespace plat::image {

// Pixel width of the picture file, 0 when it cannot be decoded.
int PixelWidth(const std::string& path);

}  // namespace plat::image
