// Shop-design slots of the library object. Not built yet: each reports failure.
#include "Tessamo.h"

bool Tessamo::AddCustomModule(bool) { return false; }

bool Tessamo::AddProtoSixModule(bool) { return false; }

int Tessamo::GetShopVersion(int*) { return -1; }
