// The texts of the library windows, from the program's string table (the
// French text when the table lacks one).
#pragma once

#include <string>

namespace duvodi {

enum : unsigned {
  kTextCopyFailed = 63550,
  kTextNeedCategoryName = 63689,
  kTextNewCategory = 63692,
  kTextConfirmDeleteCategory = 63693,
  kTextNameTaken = 63694,
  kTextLocal = 63829,
  kTextGlobal = 63830,
};

std::string LibraryText(unsigned id);

}  // namespace duvodi
