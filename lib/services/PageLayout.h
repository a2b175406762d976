// The design page's layout as the shop-design service lays it out: three sections (head, body,
// foot), each with one layout element whose regions hold ordered module lists, plus the fields of
// the page's save form that travel with every layout save.
#pragma once
#ifndef TESSAMO_BUILDING_LIBRARY
#error "a header of the library's own; only the library and its tests include it"
#endif
#include <string>
#include <utility>
#include <vector>

// Inputs of the page's "J_Save" form, (name, value) in page order.
using SaveFormFields = std::vector<std::pair<std::u16string, std::u16string>>;

struct LayoutModule {
    int regionOrdinal = 0;        // 0 for the first region element of the section's layout; not saved
    std::u16string prototypeId;   // "3" custom content module
    std::u16string id;            // "0" for a module we add: the service creates it on save
    std::u16string region;        // region name, e.g. "main" or "sub"
};

struct LayoutSection {
    std::u16string id;
    std::u16string prototypeId;
    std::vector<LayoutModule> modules;   // in layout order; a region's modules form runs
};

struct PageLayout {
    SaveFormFields fields;
    LayoutSection head;
    LayoutSection body;
    LayoutSection foot;
};

// Prototype ids the library works with.
inline constexpr char16_t kCustomPrototype[] = u"3";
inline constexpr char16_t kProtoSix[] = u"6";

// The two regions the library addresses: "sub" (left column) or "main".
inline std::u16string RegionName(bool sub) { return sub ? u"sub" : u"main"; }
