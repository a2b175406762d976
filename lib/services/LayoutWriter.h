// Reading the design page's layout, changing the body section's module list and saving it back
// as the service's layout text together with the page's save form.
#pragma once
#ifndef TESSAMO_BUILDING_LIBRARY
#error "a header of the library's own; only the library and its tests include it"
#endif
#include <cstddef>
#include <string>

#include "PageLayout.h"

class DesignPageDocument;

// GET of the design address and ParseLayoutPage of the answer: 1 read, 0 save form or foot
// section missing, -1 request failed or page empty.
int ReadLayout(const std::u16string& designUrl, PageLayout& layout);

// The save form and the three sections of a page text: 1 read, 0 save form or foot section
// missing, -1 empty page.
int ParseLayoutPage(const std::u16string& page, PageLayout& layout);

// The three sections of an already parsed page: 1 when the foot section was read, else 0.
int ReadLayoutSections(const DesignPageDocument& document, PageLayout& layout);

// The service's compact layout text, e.g.
// {hd:[{id:11,pid:1,main:[{id:101,pid:2}]}],bd:[...],ft:[...]}
std::u16string BuildLayoutText(const LayoutSection& head, const LayoutSection& body,
                               const LayoutSection& foot);

// The body of a layout save: the form fields, then "layout=", every value form-encoded whole.
std::u16string LayoutSaveBody(const SaveFormFields& fields, const LayoutSection& head,
                              const LayoutSection& body, const LayoutSection& foot);

// POST of the layout to the design host's "/jsonResult.htm": 1 saved (confirmed), 0 otherwise.
int SaveLayout(const SaveFormFields& fields, const LayoutSection& head, const LayoutSection& body,
               const LayoutSection& foot);

// Makes a custom module lead the region's run: 0 no change (it already leads), 1 module added,
// 2 module moved.
int PromoteCustomModule(LayoutSection& body, const std::u16string& region);

// Inserts a new module (id "0") before the region's module number `position` (0-based), after its
// last one when position equals its count, at the end of the list when the region is empty.
// 1 inserted, 0 position beyond the region's modules.
int InsertModule(LayoutSection& section, const std::u16string& prototypeId,
                 const std::u16string& region, size_t position);

// Deletes every custom module (prototype "3") of the region. Always 1.
int RemoveCustomModules(LayoutSection& section, const std::u16string& region);

// Interface slots 7 and 8 over a design address.
bool AddCustomModuleToLayout(const std::u16string& designUrl, bool sub);
bool AddProtoSixModuleToLayout(const std::u16string& designUrl, bool sub);
