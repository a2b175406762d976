// The backup step of a publish, as the window and the command line both take it: where backups go
// (the configuration may switch them off) and the step itself with its log lines.
#pragma once
#include <string>

#include "publisher/LogSink.h"

class CUpLoad;

// The backups folder for a publish: DefaultBackupsRoot(), or "" when key "backup" of section
// "common" in the configuration file `iniPath` is 0.
std::string BackupsRootFor(const std::string& iniPath);

// Backs the shop up under `backupsRoot` before a publish, logging "正在备份店铺" and then
// "已备份到 <folder>" or "备份失败，没有发布: <reason>". False when it failed: the publish must not
// start. Nothing is done (true, `folder` empty) when `backupsRoot` is empty.
bool BackUpBeforePublish(CUpLoad& upload, const std::string& backupsRoot, ILogSink& log, std::string& folder,
                         std::string& error);
