// `ornavel --update-templates` and `ornavel --check-update`: the start-up's template update and
// program update check, each alone. Questions are answered unattended (ORNAVEL_UNATTENDED=yes
// accepts an update). Both exit 0 once they ran, whatever they found.
#pragma once

int RunUpdateTemplatesCommand();
// Prints "update available: VERSION" or "up to date".
int RunCheckUpdateCommand();
