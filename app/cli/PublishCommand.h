// `ornavel --publish FOLDER`: one publish without the window, for scripts and many shops.
#pragma once
#include "cli/CommandLine.h"

// Exit status: 0 the publish ran to its end, 1 a step stopped it, 2 it could not start (one line
// on standard error says why).
int RunPublishCommand(const CommandLine& line);
