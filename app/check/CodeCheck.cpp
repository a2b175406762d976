// The code of the main page and of the left area: there, readable as GBK, and naming only pictures
// the package holds (the publish replaces a picture's bare file name with its address, so any
// other reference stays broken in the shop).
#include <set>

#include "check/CheckSteps.h"
#include "platform/text.h"
#include "publisher/TemplatePackage.h"

namespace template_check {
namespace {

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// A reference the publish is meant to rewrite: a relative picture name, not an address.
bool IsLocalPictureReference(const std::string& value) {
    if (value.empty() || value.find("://") != std::string::npos || !IsPictureFile(value)) return false;
    for (const char* address : {"/", "{", "#", "data:", "javascript:", "mailto:"})
        if (StartsWith(plat::text::LowerAscii(value), address)) return false;
    return true;
}

// The value after `at` (just past "src=", "background=" or "url("), quoted or not.
std::string ValueAt(const std::string& code, size_t at, bool inUrl) {
    while (at < code.size() && (code[at] == ' ' || code[at] == '\t')) ++at;
    if (at >= code.size()) return std::string();
    const char quote = code[at] == '"' || code[at] == '\'' ? code[at] : 0;
    if (quote) ++at;
    size_t end = at;
    while (end < code.size()) {
        const char c = code[end];
        if (quote ? c == quote : (c == ' ' || c == '>' || c == '\t' || c == '\r' || c == '\n' || (inUrl && c == ')')))
            break;
        ++end;
    }
    return code.substr(at, end - at);
}

// Picture names referenced by src=, background= and url() in `code`, in order of appearance.
std::vector<std::string> PictureReferences(const std::string& code) {
    const std::string lower = plat::text::LowerAscii(code);
    std::vector<std::string> references;
    for (const char* marker : {"src=", "background=", "url("}) {
        const std::string key = marker;
        for (size_t at = lower.find(key); at != std::string::npos; at = lower.find(key, at + key.size())) {
            const std::string value = ValueAt(code, at + key.size(), key == "url(");
            if (IsLocalPictureReference(value)) references.push_back(value);
        }
    }
    return references;
}

bool ChooseCodeFile(const std::string& package, const std::string& area, std::string& path) {
    path = PackageFilePath(plat::fs::Join(package, area), "code.txt");
    return plat::fs::IsFile(path) || FindCodeFile(package, area, path);
}

void CheckEncoding(const std::string& code, const std::string& file, Findings& findings) {
    std::string utf8;
    if (StartsWith(code, "\xEF\xBB\xBF")) Error(findings, file, "代码文件是 UTF-8 编码，应为 GBK");
    else if (!plat::text::AnsiToUtf8(code, utf8)) Error(findings, file, "代码文件含有 GBK 以外的字节");
}

}  // namespace

void CheckAreaCode(const std::string& package, const std::string& area, bool required, Findings& findings) {
    if (!plat::fs::IsFolder(plat::fs::Join(package, area))) {
        if (required) Error(findings, area, area + "目录下找不到html代码文件");
        else Warning(findings, area, "没有 " + area + " 目录，这一区域不会更新");
        return;
    }
    std::set<std::string> pictures;
    for (const plat::fs::Entry& entry : List(package, area)) {
        if (entry.isFolder || !IsPictureFile(entry.name) || !NameFits(entry, area, findings)) continue;
        pictures.insert(entry.name);
        CheckPicture(package, Inside(area, entry.name), entry.size, findings);
    }
    std::string codePath, code;
    if (!ChooseCodeFile(package, area, codePath) || !plat::fs::ReadFile(codePath, code)) {
        if (required) Error(findings, area, area + "目录下找不到html代码文件");
        else Warning(findings, area, area + "目录下没有代码文件，这一区域不会更新");
        return;
    }
    const std::string file = Inside(area, plat::fs::FileName(codePath));
    CheckEncoding(code, file, findings);
    std::set<std::string> reported;
    for (const std::string& name : PictureReferences(code))
        if (!pictures.count(name) && reported.insert(name).second)
            Error(findings, file, "代码引用的图片不在模板中: " + name);
}

}  // namespace template_check
