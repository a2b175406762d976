// Shop-design slots of the library object: layout changes and the shop's edition.
#include "Tessamo.h"

#include "DesignPage.h"
#include "LayoutWriter.h"

bool Tessamo::AddCustomModule(bool sub) { return AddCustomModuleToLayout(m_designUrl, sub); }

bool Tessamo::AddProtoSixModule(bool sub) { return AddProtoSixModuleToLayout(m_designUrl, sub); }

int Tessamo::GetShopVersion(int* version) {
    std::u16string shopId;
    if (ReadShopId(shopId) != 1) return -1;
    // The folder upload needs the shop id even when the shop front cannot be read.
    m_shopId = shopId;
    int edition = 0;
    if (ReadShopVersion(m_shopId, edition) <= 0) return -1;
    if (version) *version = edition;
    return edition;
}
