// Postrel's table library files (.crlb) and the Details text of a cell grid,
// as another installation or a hand edit may leave them: any bytes are read
// or refused without a crash; an accepted set-up has a table's counts, and
// its grid reads back to the same Details.
#include <cstdint>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "mailer/editor/HtmlTable.h"
#include "mailer/editor/TableLibrary.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  using namespace postrel;
  STableSetUp setUp;
  if (ParseTableLibFile(bytes, setUp)) {
    CHtmlTable table;
    table.settings = setUp.settings;
    NUV_FUZZ_CHECK(table.Rows() >= 1 && table.Rows() <= kGridSize);
    NUV_FUZZ_CHECK(table.Cols() >= 1 && table.Cols() <= kGridSize);
    table.ApplyDetails(setUp.details);
    table.CreateTable();
  }
  // the Details reader alone, on any text
  CHtmlTable grid;
  grid.ApplyDetails(bytes);
  const std::string details = grid.GetDetails();
  CHtmlTable again;
  again.ApplyDetails(details);
  NUV_FUZZ_CHECK(again.GetDetails() == details);
  return 0;
}
