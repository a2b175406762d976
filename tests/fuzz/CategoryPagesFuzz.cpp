// The category-admin pages (GBK): the product table of a product-list page and the category
// options, then the plan that scores the products read against the categories read.
#include "FuzzSupport.h"
#include "ItemCategorizer.h"
#include "platform/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::u16string page = plat::text::AnsiToUtf16(std::string(reinterpret_cast<const char*>(data), size));
    std::vector<std::u16string> titles, productIds, categoryIds, categoryNames;
    ParseProductList(page, titles, productIds);
    fuzz::Require(titles.size() == productIds.size(), "titles and product ids pair up");
    ParseCategoryOptions(page, categoryIds, categoryNames);
    fuzz::Require(categoryIds.size() == categoryNames.size(), "category ids and names pair up");

    ItemCategorizer categorizer([](const std::u16string&) { return std::u16string(u"[裙,80],[衬衫,60],外套"); });
    const PagePlan plan = categorizer.PlanPage(titles, productIds, categoryIds, categoryNames);
    fuzz::Require(plan.direct.size() + plan.pending.size() <= productIds.size() * (categoryIds.size() + 1),
                  "plan holds no more assignments than pairs");
    return 0;
}
