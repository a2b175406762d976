// The dry run of a publish: what a publish of a package with the ticked areas would change in the
// logged-in shop, found by reading the shop only (the design page facts, the category page and the
// picture listings) and the package on disk.
#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "publisher/LogSink.h"
#include "publisher/PublishAreas.h"

class CUpLoad;

// A module the publish replaces: its area ("shopSign", "main", "left") and its id on the design
// page, empty when the shop has none yet and the publish adds one.
struct CPlannedModule {
    std::string area;
    std::string moduleId;
};

struct CPublishPlan {
    std::vector<CPlannedModule> modulesReplaced;
    int picturesDeleted = 0;    // pictures of the publish's name prefixes now in the picture space
    int picturesUploaded = 0;   // pictures of the package the publish uploads
    std::vector<std::string> categoriesRemoved;  // names (GBK), sub-categories after theirs
    std::vector<std::string> categoriesCreated;
};

// False with the reason (GBK) when the shop cannot be read (not logged in). Changes nothing.
bool PlanPublish(CUpLoad& upload, const std::string& templateFolder, const PublishAreas& areas, CPublishPlan& plan,
                 std::string& error);

// {"modules":[{"area":"main","moduleId":"201"},..],"picturesDeleted":n,"picturesUploaded":n,
//  "categoriesRemoved":[names],"categoriesCreated":[names]}, names in UTF-8.
nlohmann::json PublishPlanJson(const CPublishPlan& plan);

// The plan as log lines: each module replaced, the pictures deleted and uploaded, each category
// removed and created.
void LogPublishPlan(const CPublishPlan& plan, ILogSink& log);
