// Folder-upload slot and upload listener of the library object.
#include "Tessamo.h"
#include "TemplateFolderUpload.h"

int Tessamo::UploadTemplateFolder(const char16_t* folder, bool sub, bool replace) {
    return TemplateFolderUpload(m_designUrl, m_shopId, this).Run(folder ? folder : u"", sub, replace);
}

void Tessamo::OnUploadUrl(int, const char16_t* address) { m_lastUploadUrl = address ? address : u""; }

void Tessamo::OnUploadState(int state) { m_lastUploadState = state; }
