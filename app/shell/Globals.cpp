#include "shell/Globals.h"

// In this order: the library first, since the publisher talks to it.
TessamoIf* g_taobaoIf = GetTaobaoIf();
CUpLoad g_upLoad(g_taobaoIf);
COrnavelDlg* g_pMainDlg = nullptr;
std::string g_programDir;
std::string g_publishTemplatePath;
