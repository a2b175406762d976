/*
 * Runs the check steps for the chosen areas, appending to one list of findings, and then always
 * looks for unused files. A missing package folder ends the check at once with a single error.
 */
#include "check/TemplateCheck.h"

#include "check/CheckSteps.h"

std::vector<CheckFinding> CheckTemplatePackage(const std::string& packageFolder, const PublishAreas& areas) {
    template_check::Findings findings;
    if (!plat::fs::IsFolder(packageFolder)) {
        template_check::Error(findings, "", "模板目录不存在");
        return findings;
    }
    if (areas.shopSign) template_check::CheckShopSign(packageFolder, findings);
    if (areas.mainPage) template_check::CheckAreaCode(packageFolder, "main", true, findings);
    if (areas.leftArea) template_check::CheckAreaCode(packageFolder, "left", false, findings);
    if (areas.categories) template_check::CheckCategoryFolders(packageFolder, findings);
    template_check::CheckUnusedFiles(packageFolder, findings);
    return findings;
}

bool HasErrors(const std::vector<CheckFinding>& findings) {
    for (const CheckFinding& finding : findings)
        if (finding.level == CheckFinding::Level::Error) return true;
    return false;
}

// For a warning on "main/a.jpg" this gives "警告: main/a.jpg: " followed by the text; with an empty
// file, the file part and its separator are left out.
std::string FindingLogLine(const CheckFinding& finding) {
    const std::string level = finding.level == CheckFinding::Level::Error ? "错误" : "警告";
    return level + ": " + (finding.file.empty() ? std::string() : finding.file + ": ") + finding.text;
}
