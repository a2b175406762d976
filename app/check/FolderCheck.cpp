// The category folders, and the files no step of a publish reads.
#include "check/CheckSteps.h"
#include "platform/text.h"
#include "publisher/TemplatePackage.h"

namespace template_check {
namespace {

// A picture whose title has no '-' is the category's own picture: "shoes.jpg" counts,
// "shoes-1.jpg" does not.
bool IsCategoryPicture(const std::string& name) { return FileTitle(name).find('-') == std::string::npos; }

// Checks every entry of one category subfolder: subfolders and non-pictures are warned about, each
// picture goes through CheckPicture, and exactly one category picture is required.
void CheckCategoryFolder(const std::string& package, const std::string& folder, Findings& findings) {
    int mainPictures = 0;
    for (const plat::fs::Entry& entry : List(package, folder)) {
        const std::string file = Inside(folder, entry.name);
        if (!NameFits(entry, folder, findings)) continue;
        if (entry.isFolder || !IsPictureFile(entry.name)) {
            Warning(findings, file, "分类目录中的这一项不会被使用");
            continue;
        }
        CheckPicture(package, file, entry.size, findings);
        // The error fires only when the count reaches 2, so three category pictures still give a
        // single error, on the second one listed.
        if (IsCategoryPicture(entry.name) && ++mainPictures == 2)
            Error(findings, file, "分类目录有多张分类图片（文件名不含 \"-\"），只能有一张");
    }
    if (mainPictures == 0) Error(findings, folder, "分类目录没有分类图片（文件名不含 \"-\" 的图片）");
}

}  // namespace

void CheckCategoryFolders(const std::string& package, Findings& findings) {
    if (!plat::fs::IsFolder(plat::fs::Join(package, "class"))) {
        Warning(findings, "class", "没有 class 目录：店铺原有的分类将被全部删除，不会建立新分类");
        return;
    }
    // Only subfolders of class become categories; loose files there are warned about, and entries
    // with unfitting names are reported once by NameFits and then skipped.
    for (const plat::fs::Entry& entry : List(package, "class")) {
        if (!NameFits(entry, "class", findings)) continue;
        if (entry.isFolder) CheckCategoryFolder(package, Inside("class", entry.name), findings);
        else Warning(findings, Inside("class", entry.name), "class 目录中的文件不会被使用，分类需放在子目录中");
    }
}

void CheckUnusedFiles(const std::string& package, Findings& findings) {
    const std::string lower[] = {"head", "main", "left", "class", "colorid.txt", "preview.jpg"};
    for (const plat::fs::Entry& entry : List(package, "")) {
        if (!NameFits(entry, "", findings)) continue;
        bool known = !entry.isFolder && IsPictureFile(entry.name);  // a preview stands in for preview.jpg
        // Entry names are lowercased before the comparison with the lowercase list, so "Main" or
        // "PREVIEW.JPG" also counts as known.
        for (const std::string& name : lower) known = known || plat::text::LowerAscii(entry.name) == name;
        if (!known) Warning(findings, entry.name, "模板不使用这一项");
    }
    for (const char* area : {"main", "left"}) {
        for (const plat::fs::Entry& entry : List(package, area)) {
            const std::string& name = entry.name;
            const bool code = name.size() >= 4 && plat::text::LowerAscii(name.substr(name.size() - 4)) == ".txt";
            // In main and left only .txt files and pictures count as used; entries whose names do
            // not fit the code page get no finding here.
            if (entry.nameFitsCodePage && (entry.isFolder || (!code && !IsPictureFile(name))))
                Warning(findings, Inside(area, name), "模板不使用这一项");
        }
    }
}

}  // namespace template_check
