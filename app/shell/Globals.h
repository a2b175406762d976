// The objects that live for the whole run, made before the program's own code runs: the library's
// interface, the one publisher, and the main window's globals.
#pragma once
#include <string>

#include "publisher/Upload.h"
#include "tessamo.h"

class COrnavelDlg;

// The library object; never freed by the program.
extern TessamoIf* g_taobaoIf;
// The publisher. Destroyed at exit, after the main window has waited for a run still going.
extern CUpLoad g_upLoad;
// The main window while it exists (UI thread only).
extern COrnavelDlg* g_pMainDlg;
// The folder of the program's data (its template folder is "template" in it).
extern std::string g_programDir;
// The template folder handed to the publish run.
extern std::string g_publishTemplatePath;
