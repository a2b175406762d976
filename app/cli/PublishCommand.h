// `ornavel --publish FOLDER`: one publish without the window, for scripts and many shops.
#pragma once
#include <functional>
#include <memory>

#include "cli/CommandLine.h"
#include "cli/LoginWindow.h"

// How long the login window waits for the seller.
constexpr int kLoginWindowSeconds = 10 * 60;

// Exit status: 0 the publish ran to its end, 1 a step stopped it, 2 it could not start (one line
// on standard error says why). Without a cookie file, `makeLoginWindow` gives the login window
// (null without a display), which then also delivers the window system's events during the publish.
// Before the publish the shop is backed up (unless --no-backup or "backup"=0 in section "common");
// a backup that fails stops the run (2). --dry-run reads the shop and logs the plan instead (0 when
// the plan was made, 1 when the shop could not be read).
int RunPublishCommand(const CommandLine& line, const std::function<std::unique_ptr<ILoginWindow>()>& makeLoginWindow);

// `ornavel --restore DIR`: the shop put back as the backup holds it. 0 restored, 1 refused or
// stopped (a line on standard error says why), 2 it could not start.
int RunRestoreCommand(const CommandLine& line, const std::function<std::unique_ptr<ILoginWindow>()>& makeLoginWindow);
