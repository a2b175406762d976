// Login slots of the library object. The login browser is not built yet: no browser exists.
#include "Tessamo.h"

int32_t Tessamo::ShowLogin() { return kNavigateFailed; }

bool Tessamo::IsLoggedIn() { return false; }

void Tessamo::CloseLogin() {}
