// Item categorisation slots of the library object. Categorisation is not built yet: each slot
// reports its failure result.
#include "Tessamo.h"

int Tessamo::CategorizeItems() { return -1; }

int Tessamo::GetProductListPage(int, std::u16string&) { return -1; }

int Tessamo::AddCategoryList(const char16_t*, const std::vector<std::u16string>&) { return -1; }
