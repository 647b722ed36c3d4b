// Registers the program's string tables (French and English).
#pragma once

namespace zizuzoz {
void RegisterStudyStrings();
}
