// The shop-design service's compact layout text, as a layout save posts it:
//   {hd:[{id:11,pid:1,main:[{id:101,pid:2}]}],bd:[{id:12,pid:3,main:[...],sub:[...]}],ft:[...]}
// A section may list no region at all ({id:13,pid:5}); a region may be listed more than once.
#pragma once
#include <string>
#include <vector>

namespace marketsim {

struct LayoutTextModule {
    std::string id;              // "0" asks the service to create the module
    std::string prototypeId;
    std::string region;
};

struct LayoutTextSection {
    std::string id;
    std::string prototypeId;
    std::vector<LayoutTextModule> modules;   // in text order
};

struct LayoutTextDocument {
    LayoutTextSection head, body, foot;
};

// False for anything that is not exactly this grammar (the service refuses such a save whole).
bool ParseLayoutText(const std::string& text, LayoutTextDocument& layout);

}  // namespace marketsim
