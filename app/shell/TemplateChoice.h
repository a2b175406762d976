// Which templates the main window offers and which picture previews one. Paths are in the ANSI
// code page with '/', without a trailing separator.
#pragma once
#include <string>
#include <vector>

struct TemplateListing {
    std::vector<std::string> names;  // folder names, in the folder's listing order
    std::string firstPath;           // full path of the first listed template, "" when none
};

// The folders of `templateDir` whose "head" folder holds a file (a shop sign); "" or a missing
// folder lists nothing.
TemplateListing ListTemplates(const std::string& templateDir);

// The picture that previews a template: its "preview.jpg" when present, else the first file of the
// folder (sub-folders ignored) whose extension, in any case, is gif, jpg, jpeg, png or bmp. False
// when there is none. `preferred` tells which of the two was found.
bool FindPreviewPicture(const std::string& templatePath, std::string& picture, bool& preferred);
