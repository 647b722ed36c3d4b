// Registers the program's French and English string tables.
#pragma once

namespace duvodi {

void RegisterDuvodiStrings();

}  // namespace duvodi
