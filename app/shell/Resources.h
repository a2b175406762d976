// The program's bitmaps and icon, by the numbers the window knows them by, read from the resource
// folder (beside the program when it runs in place, the shared data folder when installed).
#pragma once
#include <wx/bitmap.h>
#include <wx/icon.h>

enum ResourceId {
    IDI_MAINFRAME = 128,
    IDB_BACKGROUND = 130,
    IDB_UPLOAD = 131,
    IDB_LOGIN = 132,
    IDB_PREVIEW = 133,
    IDB_EXIT = 134,
    IDB_UPLOAD_DISABLED = 135,
};

// The bitmap of that number; a missing or unreadable file gives a plain bitmap of the size the
// window expects, so the window still opens.
wxBitmap LoadResourceBitmap(ResourceId id);
wxIcon LoadMainIcon();
