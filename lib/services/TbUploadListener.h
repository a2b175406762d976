// Receives the results of picture uploads (the library object is the one listener).
#pragma once
#ifndef TESSAMO_BUILDING_LIBRARY
#error "a header of the library's own; only the library and its tests include it"
#endif

// Note: called on the thread that runs the upload.
class ITbUploadListener {
public:
    // The picture's address on the picture host; the int is not used.
    virtual void OnUploadUrl(int unused, const char16_t* address) = 0;
    // -1 when an upload failed.
    virtual void OnUploadState(int state) = 0;

protected:
    ~ITbUploadListener() = default;
};
