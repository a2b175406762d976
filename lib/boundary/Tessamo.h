// The library object behind TessamoIf.
#pragma once
#ifndef TESSAMO_BUILDING_LIBRARY
#error "a header of the library's own; only the library and its tests include it"
#endif
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "TbUploadListener.h"
#include "tessamo.h"

class Db;

class Tessamo final : public TessamoIf, public ITbUploadListener {
public:
    Tessamo();
    virtual ~Tessamo();

    // TessamoIf
    int32_t ShowLogin() override;
    bool IsLoggedIn() override;
    void SetTbToken(const char16_t* token) override;
    int CategorizeItems() override;
    void SetNotifyWindow(WindowHandle window) override;
    void CloseLogin() override;
    void SetDesignUrl(const char16_t* url) override;
    bool AddCustomModule(bool sub) override;
    bool AddProtoSixModule(bool sub) override;
    int GetShopVersion(int* version) override;
    int UploadTemplateFolder(const char16_t* folder, bool sub, bool replace) override;
    int GetProductListPage(int pageIndex, std::u16string& html) override;
    int AddCategoryList(const char16_t* categoryId,
                        const std::vector<std::u16string>& productIds) override;
    void SetAuxText(const char16_t* text) override;

    // ITbUploadListener
    void OnUploadUrl(int unused, const char16_t* address) override;
    void OnUploadState(int state) override;

    // Fields, in the order the library object has always kept them.
    std::u16string m_token;
    std::u16string m_auxText;
    Db* m_dictionary = nullptr;
    // Set on the UI thread, read by the publish worker after each product-list page.
    std::atomic<WindowHandle> m_notifyWindow{nullptr};
    std::u16string m_designUrl;
    std::u16string m_lastUploadUrl;
    int32_t m_lastUploadState = 0;
    std::u16string m_shopId;
};
