// Tessamo: the shop-design library's one public interface.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
using WindowHandle = void*;                       // opaque; nullptr = no window
// The value is only declared here and nothing in the library shown uses it.
constexpr unsigned WM_OPEN_SHOP_PAGE      = 0x69A;
// CategorizeItems posts this to the window from SetNotifyWindow once after each product-list page
// it has handled, with both message parameters 0.
constexpr unsigned WM_CATEGORIZE_PROGRESS = 0x778;
constexpr int32_t  kNavigateFailed        = int32_t(0x80004005);   // E_FAIL
// The destructor is protected and not virtual, so a caller cannot delete through this interface
// and must hand the object back to FreeTaobaoIf.
class TessamoIf {
public:
    virtual int32_t ShowLogin() = 0;                                           // 0
    virtual bool    IsLoggedIn() = 0;                                          // 1
    virtual void    SetTbToken(const char16_t* token) = 0;                     // 2
    virtual int     CategorizeItems() = 0;                                     // 3
    virtual void    SetNotifyWindow(WindowHandle window) = 0;                  // 4
    virtual void    CloseLogin() = 0;                                          // 5
    virtual void    SetDesignUrl(const char16_t* url) = 0;                     // 6
    virtual bool    AddCustomModule(bool sub) = 0;                             // 7
    virtual bool    AddProtoSixModule(bool sub) = 0;                           // 8
    virtual int     GetShopVersion(int* version) = 0;                          // 9
    // This uses the shop id that a successful GetShopVersion stored and the address from
    // SetDesignUrl, so both calls must come first.
    virtual int     UploadTemplateFolder(const char16_t* folder, bool sub, bool replace) = 0; // 10
    // pageIndex counts from 0 and is sent as page pageIndex+1. The result is -1 on an empty
    // answer, 0 when the answer is not the categorise page, and 1 with html filled.
    virtual int     GetProductListPage(int pageIndex, std::u16string& html) = 0;            // 11
    virtual int     AddCategoryList(const char16_t* categoryId,
                                    const std::vector<std::u16string>& productIds) = 0;     // 12
    virtual void    SetAuxText(const char16_t* text) = 0;                      // 13
protected:
    ~TessamoIf() = default;
};
// Returns nullptr when the object cannot be allocated.
extern "C" TessamoIf* GetTaobaoIf();
extern "C" void       FreeTaobaoIf(TessamoIf* object);
