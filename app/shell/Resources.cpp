/*
 * Loads the window's PNG bitmaps by resource number from the resource folder. kFiles pairs each
 * number with a file name and the size the layout expects; when the file is absent or fails to
 * load, a bitmap of that size filled with one dark colour is returned instead.
 */
#include "shell/Resources.h"

#include <wx/dcmemory.h>
#include <wx/image.h>

#include "platform/data_folder.h"
#include "platform/fs.h"
#include "shell/UiText.h"

namespace {

struct ResourceFile {
    ResourceId id;
    const char* name;
    int width, height;
};

constexpr ResourceFile kFiles[] = {
    {IDI_MAINFRAME, "ornavel.png", 64, 64},
    {IDB_BACKGROUND, "background.png", 684, 509},
    {IDB_UPLOAD, "upload.png", 80, 35},
    {IDB_LOGIN, "login.png", 80, 35},
    {IDB_PREVIEW, "preview.png", 80, 35},
    {IDB_EXIT, "exit.png", 80, 35},
    {IDB_UPLOAD_DISABLED, "upload-disabled.png", 80, 35},
};

const ResourceFile& FileOf(ResourceId id) {
    for (const ResourceFile& file : kFiles)
        if (file.id == id) return file;
    // A number not in the table falls back to the first entry, the icon file.
    return kFiles[0];
}

wxBitmap PlainBitmap(int width, int height) {
    wxBitmap bitmap(width, height);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(wxColour(38, 70, 83)));
    dc.Clear();
    return bitmap;
}

}  // namespace

wxBitmap LoadResourceBitmap(ResourceId id) {
    // Added once when missing, so PNG files load even if no image handlers were registered yet.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    const ResourceFile& file = FileOf(id);
    const std::string path = plat::fs::Join(plat::shell::ResourceFolder(), file.name);
    wxImage image;
    if (plat::fs::IsFile(path) && image.LoadFile(UiText(path), wxBITMAP_TYPE_PNG)) return wxBitmap(image);
    // Example: without background.png the window tiles a plain 684 by 509 bitmap.
    return PlainBitmap(file.width, file.height);
}

wxIcon LoadMainIcon() {
    wxIcon icon;
    icon.CopyFromBitmap(LoadResourceBitmap(IDI_MAINFRAME));
    return icon;
}
