// Restoring a shop from a backup folder: the layout saved again, the backed-up pictures uploaded
// again (the publish's pictures of the same prefixes removed first), the addresses in the module
// code and the categories rewritten to the new pictures' addresses, the module code saved, the
// categories replaced by the backed-up tree and the items put back into them, the design published.
//
// Every step sets its part of the shop whole, so a restore that stopped half-way completes when it
// is run again. A custom content module the publish replaced by a new one comes back as a new module
// in the old one's place, with the old code. A backup that is damaged or belongs to another shop, or
// names a module of another kind that the shop no longer has, is refused before anything changes.
#pragma once
#include <map>
#include <string>

#include "publisher/LogSink.h"

class CUpLoad;

// True when the shop was put back. False with the reason (GBK); `log` gets a line per step:
// "正在恢复页面布局", "正在恢复图片", "正在上传 " + picture name, "正在恢复模块代码",
// "正在恢复分类", "正在恢复宝贝分类", "恢复完成".
bool RestoreShop(CUpLoad& upload, const std::string& backupFolder, ILogSink& log, std::string& error);

// Replaces each old address by its new one in one pass over the text (the longest old address that
// starts at a place wins, and replaced text is not looked at again).
std::string ReplaceAddresses(const std::string& text, const std::map<std::string, std::string>& addresses);
