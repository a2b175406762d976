// Login slots of the library object: the process's one login browser does the work.
#include "TaobaoLogin.h"
#include "Tessamo.h"

int32_t Tessamo::ShowLogin() { return TaobaoLogin::Instance().ShowLogin(); }

bool Tessamo::IsLoggedIn() { return TaobaoLogin::Instance().IsLoggedIn(); }

void Tessamo::CloseLogin() { TaobaoLogin::Instance().CloseLogin(); }
