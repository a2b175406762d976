// The vendor's template catalogue and update manifest, read by literal search. The usable entries
// of any catalogue, written back as a catalogue file, must read back as the same entries.
#include "FuzzSupport.h"
#include "update/CatalogueText.h"
#include "update/ElementText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const char* tag : {"version", "download", "name", "url", "tp0"}) {
        const std::string element = GetElementText(text, tag);
        fuzz::Require(element.size() <= text.size(), "element text lies in the text");
    }

    TemplateMap versions, addresses;
    ParseTemplateCatalogue(text, versions, addresses);
    TemplateMap usable;
    for (const auto& entry : versions) {
        fuzz::Require(!entry.second.empty(), "an entry has a version");
        if (IsUsableTemplateName(entry.first) && IsUsableTemplateVersion(entry.second)) usable.insert(entry);
    }
    for (const auto& entry : addresses) fuzz::Require(versions.count(entry.first) == 1, "an address belongs to an entry");

    TemplateMap reread, rereadAddresses;
    ParseTemplateCatalogue(BuildTemplateCatalogue(usable), reread, rereadAddresses);
    fuzz::Require(reread == usable, "written catalogue reads back the same");
    fuzz::Require(rereadAddresses.empty(), "written catalogue holds no addresses");
    return 0;
}
