// The shop areas a publish decorates, as the window's check boxes tick them by default.
#pragma once

struct PublishAreas {
    bool shopSign = true;
    bool mainPage = true;
    bool categories = true;
    bool leftArea = false;
};
