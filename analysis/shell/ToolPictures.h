// The pictures of Zizuzoz's tool bars, by command: the program's own drawings
// (resources/zizuzoz/tools, 16 x 15 with a 2x version), the toolkit's stock art
// for the commands it has one for.
#pragma once

#include <wx/bmpbndl.h>

namespace zizuzoz {

// Invalid when the command has no picture.
wxBitmapBundle ToolPicture(unsigned id);

}  // namespace zizuzoz
