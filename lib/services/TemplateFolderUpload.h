// Puts one area of a decoration template onto the shop's design page in one call: uploads the
// folder's pictures, points its code texts at them and at the shop, makes room for the texts in
// custom modules of the region and writes one text into each.
#pragma once
#include <string>

class Tessamo;

class TemplateFolderUpload {
public:
    // Uses the library object's design address and shop id (SetDesignUrl and GetShopVersion must
    // have run) and its upload-listener fields.
    explicit TemplateFolderUpload(Tessamo& library);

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
    Tessamo& m_library;
};
