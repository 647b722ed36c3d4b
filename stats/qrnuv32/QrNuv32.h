// QrNuv32: the about-box picture of the older tools, a 412 x 394 bitmap of
// 256 colours drawn by draw_picture.py and built into the library.
#pragma once

#include <wx/dc.h>

#include <cstdint>
#include <span>

namespace stx {

// Paints the picture at (0, 0); the context's pen, brush, font and modes
// are left as they were. Non-zero when it was painted.
int QRApropos(wxDC& dc);
// The picture's file bytes (a BMP).
std::span<const std::uint8_t> QRImageApropos();

}  // namespace stx
