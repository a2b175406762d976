// Picture sizes through gdk-pixbuf, which reads only as much of the file as the size needs.
#include "platform/image.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "platform/fs.h"

namespace plat::image {

int PixelWidth(const std::string& path) {
    int width = 0, height = 0;
    GdkPixbufFormat* format =
        gdk_pixbuf_get_file_info(plat::fs::ToNative(path).c_str(), &width, &height);
    return format && width > 0 ? width : 0;
}

}  // namespace plat::image
