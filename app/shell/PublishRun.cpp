#include "shell/PublishRun.h"

#include <clocale>

#include "platform/dialogs.h"
#include "platform/transfers.h"
#include "publisher/Upload.h"
#include "shell/LogRelay.h"

CPublishRun::~CPublishRun() {
    Stop();
}

bool CPublishRun::Start(CUpLoad& publisher, CLogRelay& relay, const PublishChoice& choice) {
    if (m_running.load()) return false;
    Join();  // the thread of an ended run
    m_running = true;
    m_worker = std::thread([this, &publisher, &relay, choice] {
        std::setlocale(LC_ALL, "");
        std::setlocale(LC_CTYPE, "");
        const int result = publisher.UploadTemplate(choice.templatePath, choice.mainPage, choice.categories,
                                                    choice.shopSign, choice.leftArea);
        relay.AddLog(result ? "模板发布成功" : "模板发布失败");
        relay.EnableUpload();
        m_running = false;
    });
    return true;
}

void CPublishRun::Stop() {
    if (!m_worker.joinable()) return;
    if (m_running.load()) {
        plat::net::AbortAllTransfers();
        plat::dialogs::StopAsking();
        Join();
        plat::dialogs::ResumeAsking();
        plat::net::AllowTransfers();
    }
    Join();
}

void CPublishRun::Join() {
    if (m_worker.joinable()) m_worker.join();
}
