/*
 * Renders a shop as plain text. DescribeShop writes the header lines, then the modules, pictures,
 * categories and products, in that order, into one stream. DescribeModule writes each module line
 * with its section, region and kind, and adds detail for shop signs and custom areas. Small
 * helpers turn enum values and prototype ids into words, count picture addresses and cut long
 * contents to a one-line excerpt. Nothing in the shop is changed.
 */
#include "marketsim/ShopSummary.h"

#include <algorithm>
#include <cstddef>
#include <sstream>
#include <string>

namespace marketsim {
namespace {

// The "?" after the switch covers a value outside the three enumerators, since the switch has no
// default.
const char* SectionName(ShopSection section) {
    switch (section) {
        case ShopSection::Head: return "head";
        case ShopSection::Body: return "body";
        case ShopSection::Foot: return "foot";
    }
    return "?";
}

std::string ModuleKind(const std::string& prototypeId) {
    if (prototypeId == "2") return "shop sign";
    if (prototypeId == "3") return "custom area";
    if (prototypeId == "6") return "item recommendations";
    return "module (prototype " + prototypeId + ")";
}

// Matches do not overlap, because searching resumes after each match: "aa" occurs twice in "aaaa"
// and "aaa" once. An empty part counts 0.
std::size_t CountOccurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); !part.empty() && at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// The start of a text on one line, without a UTF-8 sequence cut in half.
std::string Excerpt(const std::string& text, std::size_t bytes) {
    // CR, LF and tab become spaces. When the text is cut, the loop backs up over continuation
    // bytes to the lead byte and drops a sequence that is incomplete. Example: with a limit of 100
    // and a 3-byte character at bytes 98 to 100, only 2 of its bytes remain, so the line is
    // resized to 98 bytes before "..." is added. Text that fits gets no "...".
    if (text.size() <= bytes) bytes = text.size();
    std::string line;
    for (char c : text.substr(0, bytes)) line += (c == '\r' || c == '\n' || c == '\t') ? ' ' : c;
    if (bytes == text.size()) return line;
    std::size_t lead = line.size();
    while (lead > 0 && (static_cast<unsigned char>(line[lead - 1]) & 0xC0) == 0x80) --lead;
    if (lead > 0) {
        const unsigned char first = static_cast<unsigned char>(line[lead - 1]);
        const std::size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
        if (line.size() - (lead - 1) < length) line.resize(lead - 1);
    }
    return line + "...";
}

void DescribeModule(const Shop& shop, const ShopModule& module, std::ostream& out) {
    std::string place = std::string(SectionName(module.section)) + "/" + module.region;
    // Padding to at least 10 characters lines up the "#id" column, and longer places are kept
    // whole.
    place.resize(std::max<std::size_t>(place.size(), 10), ' ');
    out << "  " << place << "#" << module.id << "  " << ModuleKind(module.prototypeId);
    // A prototype "2" module reports the shop's single shop sign, not its own content.
    if (module.prototypeId == "2") {
        if (shop.shopSign.bytes.empty())
            out << ": no banner";
        else
            out << ": banner " << shop.shopSign.fileName << ", " << shop.shopSign.bytes.size() << " bytes, height "
                << shop.shopSign.height;
    } else if (module.prototypeId == "3") {
        if (module.content.empty())
            out << ": empty";
        else
            out << ": " << module.content.size() << " bytes, " << CountOccurrences(module.content, shop.pictureUrlPrefix)
                << " picture address(es)";
        if (module.content.find('{') != std::string::npos) out << " (with {placeholders})";
        if (!module.content.empty()) out << "\n" << std::string(14, ' ') << Excerpt(module.content, 100);
    }
    out << "\n";
}

const ShopCategory* CategoryById(const Shop& shop, const std::string& id) {
    for (const ShopCategory& category : shop.categories)
        if (category.id == id) return &category;
    return nullptr;
}

}  // namespace

// Edition 1 reads "standard" and any other value reads "support".
std::string DescribeShop(const Shop& shop) {
    std::ostringstream out;
    out << "shop " << shop.shopId << ", " << (shop.edition == 1 ? "standard" : "support") << " edition, "
        << (shop.loggedIn ? "logged in" : "logged out") << "\n";
    out << "theme: " << (shop.themeId.empty() ? "(none)" : shop.themeId) << "\n";
    out << "published: " << (shop.published ? "yes" : "no") << "\n";

    out << "modules (" << shop.modules.size() << "):\n";
    for (const ShopModule& module : shop.modules) DescribeModule(shop, module, out);

    out << "pictures (" << shop.pictures.size() << "):";
    // Starting at 80 forces the first name onto a new line. A line wraps when adding a name would
    // take it past 78, and each new line starts at length 1 for its leading space.
    std::size_t lineLength = 80;
    for (const ShopPicture& picture : shop.pictures) {
        if (lineLength + picture.name.size() > 78) {
            out << "\n ";
            lineLength = 1;
        }
        out << " " << picture.name;
        lineLength += 1 + picture.name.size();
    }
    out << "\n";

    out << "categories (" << shop.categories.size() << "):\n";
    // Only categories with an empty parentId start a group, and each group lists its
    // sub-categories in stored order. A sub-category whose parent id matches no top-level entry
    // counts in the header but gets no line.
    for (const ShopCategory& top : shop.categories) {
        if (!top.parentId.empty()) continue;
        out << "  " << top.name << "  #" << top.id << (top.pictureUrl.empty() ? "" : "  picture " + top.pictureUrl) << "\n";
        for (const ShopCategory& sub : shop.categories)
            if (sub.parentId == top.id)
                out << "    " << sub.name << "  #" << sub.id
                    << (sub.pictureUrl.empty() ? "" : "  picture " + sub.pictureUrl) << "\n";
    }

    std::size_t sorted = 0;
    // A product counts as sorted when it has at least one category id.
    for (const ShopProduct& product : shop.products) sorted += product.categoryIds.empty() ? 0 : 1;
    out << "products (" << shop.products.size() << ", " << sorted << " in a category):\n";
    for (const ShopProduct& product : shop.products) {
        out << "  " << product.id << "  " << product.title << "  ->";
        if (product.categoryIds.empty()) out << " (none)";
        for (const std::string& id : product.categoryIds) {
            const ShopCategory* category = CategoryById(shop, id);
            // A category id the shop does not hold prints as "#id".
            out << " " << (category ? category->name : "#" + id);
        }
        out << "\n";
    }
    return out.str();
}

}  // namespace marketsim
