// A shop-design page as the design host sends it (GBK): the facts the program reads from the raw
// page, and the library's reading of its modules, module contents and layout, then the layout
// edits and the save texts built from what was read.
#include "DesignPage.h"
#include "DesignPageDocument.h"
#include "FuzzSupport.h"
#include "LayoutWriter.h"
#include "platform/text.h"
#include "publisher/DesignPageFacts.h"

namespace {

constexpr size_t kModulesRead = 16;

void ReadFacts(const std::string& ansi) {
    FindLayoutLink(ansi);
    const std::string token = ScanForToken(ansi);
    fuzz::Require(token.size() <= 255, "token of at most 255 characters");
    std::string uri;
    FindLeftModuleUri(ansi, uri);
}

void ReadModules(const std::u16string& page, const DesignPageDocument& document) {
    std::u16string shopId, pageId, moduleId, content;
    FindShopId(page, shopId);
    ReadTbToken(page);
    const std::vector<PageModule> modules = ListPageModules(page);
    for (size_t n = 0; n < modules.size() && n < kModulesRead; ++n) {
        ModuleEditNumbers(modules[n].uri, pageId, moduleId);
        const int found = document.ReadModuleContent(modules[n], content);
        fuzz::Require(found >= -1 && found <= 1, "module content result is -1, 0 or 1");
    }
}

void EditLayout(const DesignPageDocument& document, const std::u16string& page) {
    PageLayout layout;
    ReadLayoutSections(document, layout);
    PageLayout parsed;
    const int read = ParseLayoutPage(page, parsed);
    fuzz::Require(read >= -1 && read <= 1, "layout result is -1, 0 or 1");
    if (read != 1) return;
    for (const bool sub : {false, true}) {
        const std::u16string region = RegionName(sub);
        PromoteCustomModule(parsed.body, region);
        InsertModule(parsed.body, kProtoSix, region, 1);
        RemoveCustomModules(parsed.body, region);
        fuzz::Require(InsertModule(parsed.body, kCustomPrototype, region, 0) == 1, "insert at the front");
    }
    LayoutSaveBody(parsed.fields, parsed.head, parsed.body, parsed.foot);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string ansi(reinterpret_cast<const char*>(data), size);
    ReadFacts(ansi);
    const std::u16string page = plat::text::AnsiToUtf16(ansi);
    const DesignPageDocument document(page);
    ReadModules(page, document);
    EditLayout(document, page);
    return 0;
}
