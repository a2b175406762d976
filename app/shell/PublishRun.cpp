/*
 * Runs one publish, dry run or restore on a worker thread. Each start method wraps its job in a
 * lambda and hands it to Launch, which refuses while m_running is set, joins the previous thread
 * and starts a new one that ends by re-enabling Upload through the relay. Stop unblocks a running
 * worker by aborting transfers and answering message boxes, then joins it.
 */
#include "shell/PublishRun.h"

#include <clocale>

#include "backup/PublishBackup.h"
#include "backup/PublishPlan.h"
#include "backup/ShopRestore.h"
#include "platform/dialogs.h"
#include "platform/transfers.h"
#include "publisher/Upload.h"
#include "shell/LogRelay.h"

CPublishRun::~CPublishRun() {
    Stop();
}

bool CPublishRun::Launch(CLogRelay& relay, std::function<void()> work) {
    if (m_running.load()) return false;
    // An ended run leaves its thread joinable; assigning a new std::thread over a joinable one
    // would call std::terminate.
    Join();  // the thread of an ended run
    m_running = true;
    m_worker = std::thread([this, &relay, work = std::move(work)] {
        std::setlocale(LC_ALL, "");
        std::setlocale(LC_CTYPE, "");
        work();
        // Sent whether the work succeeded or not, so Upload comes back after every run.
        relay.EnableUpload();
        m_running = false;
    });
    return true;
}

bool CPublishRun::Start(CUpLoad& publisher, CLogRelay& relay, const PublishChoice& choice) {
    return Launch(relay, [&publisher, &relay, choice] {
        std::string folder, error;
        int result = 0;
        // When the backup fails, result stays 0, nothing is uploaded and the failure line is
        // logged.
        if (BackUpBeforePublish(publisher, choice.backupsRoot, relay, folder, error))
            result = publisher.UploadTemplate(choice.templatePath, choice.mainPage, choice.categories,
                                              choice.shopSign, choice.leftArea);
        relay.AddLog(result ? "模板发布成功" : "模板发布失败");
    });
}

bool CPublishRun::StartDryRun(CUpLoad& publisher, CLogRelay& relay, const PublishChoice& choice) {
    return Launch(relay, [&publisher, &relay, choice] {
        CPublishPlan plan;
        std::string error;
        const PublishAreas areas{choice.shopSign, choice.mainPage, choice.categories, choice.leftArea};
        if (PlanPublish(publisher, choice.templatePath, areas, plan, error)) LogPublishPlan(plan, relay);
        else relay.AddLog("模拟发布失败: " + error);
    });
}

bool CPublishRun::StartRestore(CUpLoad& publisher, CLogRelay& relay, const std::string& backupFolder) {
    return Launch(relay, [&publisher, &relay, backupFolder] {
        std::string error;
        if (!RestoreShop(publisher, backupFolder, relay, error)) relay.AddLog("恢复失败: " + error);
    });
}

void CPublishRun::Stop() {
    if (!m_worker.joinable()) return;
    // Only a worker still running can be blocked in a transfer or a message box; an ended one
    // needs just the join below.
    if (m_running.load()) {
        plat::net::AbortAllTransfers();
        plat::dialogs::StopAsking();
        Join();
        // Turned back on only after the join, so the worker cannot start a new transfer or box in
        // between.
        plat::dialogs::ResumeAsking();
        plat::net::AllowTransfers();
    }
    Join();
}

void CPublishRun::Join() {
    if (m_worker.joinable()) m_worker.join();
}
