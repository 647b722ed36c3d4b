/*
 * Finds the picture for a command id, first among PNG images built into the program, then in the
 * toolkit's stock art. The normal-size drawing decides: a double-size one is looked up only to go
 * with it.
 */
#include "analysis/shell/ToolPictures.h"

#include <wx/artprov.h>
#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <cstddef>

// Parallel arrays: entry i of ids, bytes and sizes describes one PNG. The 2x set has its own count
// and is searched separately, so the two need not share an order.
extern const int kZizuzozTools1x_ids[];
extern const unsigned char* const kZizuzozTools1x_bytes[];
extern const std::size_t kZizuzozTools1x_sizes[];
extern const std::size_t kZizuzozTools1x_count;
extern const int kZizuzozTools2x_ids[];
extern const unsigned char* const kZizuzozTools2x_bytes[];
extern const std::size_t kZizuzozTools2x_sizes[];
extern const std::size_t kZizuzozTools2x_count;

namespace zizuzoz {

namespace {

struct StockPicture {
  unsigned id;
  const char* art;
};

// Commands whose meaning the toolkit's stock art already shows.
constexpr StockPicture kStock[] = {
    {57601, wxART_FILE_OPEN}, {57607, wxART_PRINT},   {57609, wxART_FIND},
    {32811, wxART_DELETE},    {32810, wxART_PLUS},    {32806, wxART_GO_UP},
    {32807, wxART_GO_DOWN},   {32808, wxART_GO_BACK}, {32809, wxART_GO_FORWARD},
};

wxBitmap Decode(unsigned id, const int* ids, const unsigned char* const* bytes, const std::size_t* sizes,
                std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (static_cast<unsigned>(ids[i]) != id) continue;
    // wxImage takes ownership of the handler; the test keeps it from being registered twice.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    wxMemoryInputStream stream(bytes[i], sizes[i]);
    // Silences wx logging until the return, so a PNG that fails to load gives an invalid bitmap
    // without an error message.
    wxLogNull quiet;
    wxImage image;
    if (!image.LoadFile(stream, wxBITMAP_TYPE_PNG)) return wxBitmap();
    return wxBitmap(image);
  }
  return wxBitmap();
}

}  // namespace

wxBitmapBundle ToolPicture(unsigned id) {
  const wxBitmap one = Decode(id, kZizuzozTools1x_ids, kZizuzozTools1x_bytes, kZizuzozTools1x_sizes,
                              kZizuzozTools1x_count);
  if (one.IsOk()) {
    const wxBitmap two = Decode(id, kZizuzozTools2x_ids, kZizuzozTools2x_bytes, kZizuzozTools2x_sizes,
                                kZizuzozTools2x_count);
    // A missing 2x drawing is no failure: the bundle is then made from the 1x picture alone.
    return two.IsOk() ? wxBitmapBundle::FromBitmaps(one, two) : wxBitmapBundle(one);
  }
  // Reached only without a usable drawing of our own: 57607 then gives the stock print picture at
  // 16 x 15.
  for (const StockPicture& stock : kStock)
    if (stock.id == id) return wxArtProvider::GetBitmapBundle(stock.art, wxART_TOOLBAR, wxSize(16, 15));
  return wxBitmapBundle();
}

}  // namespace zizuzoz
