// Item categorisation slots of the library object: sorting the shop's items into its categories
// page by page, one product-list page, and the grouped addCategoryList request.
#include "CategoryDictionary.h"
#include "HttpClient.h"
#include "ItemCategorizer.h"
#include "Tessamo.h"
#include "platform/messages.h"
#include "platform/text.h"

namespace {

const char16_t kProductListPath[] = u"/shop_category_product_list_new.htm";
const char16_t kCategorisePageMarker[] = u"宝贝归类";

// Closes the run's dictionary however the run ends.
class DictionaryForRun {
public:
    explicit DictionaryForRun(CategoryDictionary::Handle& handle) : m_handle(handle) {
        CategoryDictionary::Refresh();  // a failed refresh keeps the last good file
        CategoryDictionary::Open(m_handle);
    }
    ~DictionaryForRun() { CategoryDictionary::Close(m_handle); }
    DictionaryForRun(const DictionaryForRun&) = delete;
    DictionaryForRun& operator=(const DictionaryForRun&) = delete;

private:
    CategoryDictionary::Handle& m_handle;
};

}  // namespace

int Tessamo::CategorizeItems() {
    DictionaryForRun dictionary(m_dictionary);
    ItemCategorizer categorizer(
        [this](const std::u16string& key) { return CategoryDictionary::Lookup(m_dictionary, key); });

    std::vector<std::u16string> categoryIds;
    std::vector<std::u16string> categoryNames;
    std::vector<std::u16string> previousProductIds;
    int result = 0;
    for (int index = 0;; ++index) {
        std::u16string html;
        if (GetProductListPage(index, html) <= 0) {
            // A page after the first that fails is the end of the list.
            result = index > 0 ? 1 : -1;
            break;
        }
        std::vector<std::u16string> titles;
        std::vector<std::u16string> productIds;
        ParseProductList(html, titles, productIds);
        if (productIds.empty()) {
            if (index > 0) result = 1;
            break;
        }
        // A list that answers every page number past its end with its last page would otherwise
        // keep the run going for ever.
        if (productIds == previousProductIds) {
            result = 1;
            break;
        }
        previousProductIds = productIds;
        // The categories are the same on every page: read them from the first page that has them.
        if (categoryIds.empty()) ParseCategoryOptions(html, categoryIds, categoryNames);

        const PagePlan plan = categorizer.PlanPage(titles, productIds, categoryIds, categoryNames);
        for (const auto& assignment : plan.direct)
            AddCategory(m_token, assignment.categoryId, assignment.productId);
        for (const auto& [productId, choice] : plan.pending) {
            // Once the marketplace refuses one, the rest of this page would be refused too.
            if (AddCategory(m_token, choice.first, productId) <= 0) break;
        }
        plat::messages::Post(m_notifyWindow, WM_CATEGORIZE_PROGRESS, 0, 0);
    }
    return result;
}

int Tessamo::GetProductListPage(int pageIndex, std::u16string& html) {
    const std::u16string address = CategoryHostAddress() + kProductListPath +
        u"?cat=-1&title=null&page=" + plat::text::AnsiToUtf16(std::to_string(pageIndex + 1));
    HttpClient client;
    std::u16string answer;
    client.SendRequest(1, address.c_str(), nullptr, true, answer);
    if (answer.empty()) return -1;
    if (answer.find(kCategorisePageMarker) == std::u16string::npos) return 0;
    html = answer;
    return 1;
}

int Tessamo::AddCategoryList(const char16_t* categoryId, const std::vector<std::u16string>& productIds) {
    const std::u16string category = categoryId ? categoryId : u"";
    const std::u16string address = CategoryHostAddress() + kProductListPath +
        u"?sub_command=addCategoryList&cat=" + category + u"&s_cat=0&_tb_token_=" + m_token;
    std::u16string body = u"_tb_token_=" + m_token;
    for (const auto& productId : productIds) body += u"&productID=" + productId;
    HttpClient client;
    std::u16string answer;
    client.SendRequest(0, address.c_str(), body.c_str(), true, answer);
    return answer.empty() ? -1 : 1;
}
