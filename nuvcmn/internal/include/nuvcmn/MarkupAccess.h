// Internal: the tree under a CMarkup's cursor, for the library's field
// readers, which walk a large document without a copy per attribute.
#pragma once

#include <pugixml.hpp>

#include "nuvcmn/Markup.h"

struct CMarkupAccess {
  static pugi::xml_node Main(const CMarkup& xml);
};
