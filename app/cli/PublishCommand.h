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
int RunPublishCommand(const CommandLine& line, const std::function<std::unique_ptr<ILoginWindow>()>& makeLoginWindow);
