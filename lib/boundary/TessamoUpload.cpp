// Folder-upload slot and upload listener of the library object. Not built yet: uploads fail.
#include "Tessamo.h"

int Tessamo::UploadTemplateFolder(const char16_t*, bool, bool) { return 0; }

void Tessamo::OnUploadUrl(int, const char16_t* address) { m_lastUploadUrl = address ? address : u""; }

void Tessamo::OnUploadState(int state) { m_lastUploadState = state; }
