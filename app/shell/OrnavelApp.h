// The application: the start-up sequence, the main window run modally, an orderly end.
#pragma once
#include <wx/app.h>

#include <string>

class COrnavelApp : public wxApp {
public:
    bool OnInit() override;
    // The whole run; its result is the process's exit status.
    int OnRun() override;

    std::string m_iniPath;  // the configuration file, "" when it could not be located
};
