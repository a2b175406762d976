// The package the publish and backup benchmarks publish: 60 main page pictures that main/code.txt
// refers to, a shop sign, left area code, 20 categories (one picture each) and a theme colour.
//
// This file's narrow literals are GBK bytes, as the program's are.
#pragma once
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/text.h"

namespace bench_package {

constexpr int kMainPictures = 60;
constexpr int kCategories = 20;

// False when ImageMagick could not draw the picture.
inline bool WritePackage(const std::string& folder) {
    namespace fs = std::filesystem;
    fs::create_directories(folder + "/head");
    fs::create_directories(folder + "/main");
    fs::create_directories(folder + "/left");
    const std::string picture = folder + "/main/p00.jpg";
    const std::string draw = "convert -size 120x60 gradient:red-blue '" + picture + "' >/dev/null 2>&1";
    if (std::system(draw.c_str()) != 0) return false;
    fs::copy_file(picture, folder + "/head/head.gif");
    std::string code;
    for (int i = 0; i < kMainPictures; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "p%02d.jpg", i);
        if (i > 0) fs::copy_file(picture, folder + "/main/" + name);
        code += "<div class=\"row\"><a href=\"{店铺URL}\"><img src=\"" + std::string(name) + "\"></a></div>\r\n";
    }
    std::ofstream(folder + "/main/code.txt", std::ios::binary) << code;
    std::ofstream(folder + "/left/code.txt", std::ios::binary) << "<p>{店铺ID}</p>";
    for (int i = 0; i < kCategories; ++i) {
        const std::string category = plat::text::AnsiToUtf8("分类" + std::to_string(i));
        fs::create_directories(folder + "/class/" + category);
        fs::copy_file(picture, folder + "/class/" + category + "/" + category + ".jpg");
    }
    std::ofstream(folder + "/colorid.txt") << "3\r\n";
    return true;
}

}  // namespace bench_package
