// Built with the compile flags of the library's core, the program's core and the simulator, this
// file must not compile: none of them may see the UI toolkit.
#include <wx/wx.h>
