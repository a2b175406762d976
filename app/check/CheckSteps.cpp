/*
 * Shared helpers for the template check steps: findings are appended in call order to one vector,
 * and paths are built '/'-separated relative to the package. The shop sign step picks the sign
 * picture, then runs it through the same decode and size checks as any other picture.
 */
#include "check/CheckSteps.h"

#include "platform/image.h"
#include "publisher/TemplatePackage.h"

namespace template_check {

void Error(Findings& findings, const std::string& file, const std::string& text) {
    findings.push_back({CheckFinding::Level::Error, file, text});
}

void Warning(Findings& findings, const std::string& file, const std::string& text) {
    findings.push_back({CheckFinding::Level::Warning, file, text});
}

// Inside("main", "a.jpg") gives "main/a.jpg"; an empty folder leaves the name unchanged, so
// top-level entries are reported bare.
std::string Inside(const std::string& folder, const std::string& name) {
    return folder.empty() ? name : folder + "/" + name;
}

std::vector<plat::fs::Entry> List(const std::string& package, const std::string& folder) {
    std::vector<plat::fs::Entry> entries;
    plat::fs::ListFolder(folder.empty() ? package : plat::fs::Join(package, folder), entries);
    return entries;
}

bool NameFits(const plat::fs::Entry& entry, const std::string& folder, Findings& findings) {
    if (entry.nameFitsCodePage) return true;
    Error(findings, Inside(folder, entry.name), "文件名含有 GBK 以外的字符，程序无法读取");
    return false;
}

// An oversize picture gets only the error and is never decoded; a decoded width of 0 counts as
// undecodable but is only a warning.
void CheckPicture(const std::string& package, const std::string& file, uint64_t size, Findings& findings) {
    if (size > kLargestPicture) Error(findings, file, "图片大于 3 MB，市场不接受");
    else if (plat::image::PixelWidth(plat::fs::Join(package, file)) == 0)
        Warning(findings, file, "图片无法解码，将以宽度 0 上传");
}

void CheckShopSign(const std::string& package, Findings& findings) {
    std::string signPath;
    const std::string named = PackageFilePath(plat::fs::Join(package, "head"), "head.gif");
    if (plat::fs::IsFile(named)) signPath = named;
    else if (!FindShopSignFile(package, signPath)) return Error(findings, "head", "没有发现店招文件");
    // Findings name the sign as "head/" plus its file name, whichever of the two ways found it.
    const std::string file = "head/" + plat::fs::FileName(signPath);
    if (!IsPictureFile(plat::fs::FileName(signPath))) return Error(findings, file, "店招文件不是图片");
    if (plat::image::PixelWidth(signPath) == 0) return Error(findings, file, "店招图片无法解码");
    CheckPicture(package, file, static_cast<uint64_t>(plat::fs::FileSize(signPath)), findings);
}

}  // namespace template_check
