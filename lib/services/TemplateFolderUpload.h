// Puts one area of a decoration template onto the shop's design page in one call: uploads the
// folder's pictures, points its code texts at them and at the shop, makes room for the texts in
// custom modules of the region and writes one text into each.
#pragma once
#ifndef TESSAMO_BUILDING_LIBRARY
#error "a header of the library's own; only the library and its tests include it"
#endif
#include <string>

#include "TbUploadListener.h"

class TemplateFolderUpload : private ITbUploadListener {
public:
    // Works on the design page at `designUrl` of shop `shopId` (known after SetDesignUrl and
    // GetShopVersion). Each picture upload is reported to `listener` as well (it may be null):
    // first an empty address and state 1, then what the upload gave.
    TemplateFolderUpload(std::u16string designUrl, std::u16string shopId,
                         ITbUploadListener* listener);

    // 1 when every code text of the folder was saved into a custom module of the region ("sub"
    // when `sub`, else "main"); 0 otherwise. With `replace` the region's custom modules are removed
    // and fresh ones added; without it the region's empty custom modules are reused.
    int Run(const std::u16string& folder, bool sub, bool replace);

    // Uploads one picture under the name namePrefix + its file name. The picture's address, or
    // empty after the user was shown why the upload failed.
    std::u16string UploadTemplatePicture(const std::u16string& path, const std::u16string& namePrefix);

    // Whether a file counts as a picture: its lower-cased name contains ".jpg", ".bmp", ".gif",
    // ".ico" or ".png" anywhere. Folders in the path do not count.
    static bool IsTemplatePicture(const std::u16string& path);

    // Name prefix of the region's pictures, so the next publish can delete them by area.
    static std::u16string PicturePrefix(bool sub) { return sub ? u"ornaleft" : u"ornamain"; }

    // Address of the picture host's upload page for the library's pictures.
    static std::u16string PictureUploadAddress();

private:
    void OnUploadUrl(int unused, const char16_t* address) override;
    void OnUploadState(int state) override;

    std::u16string m_designUrl;
    std::u16string m_shopId;
    ITbUploadListener* m_listener;
    std::u16string m_pictureAddress;  // of the last upload, empty unless it arrived
};
