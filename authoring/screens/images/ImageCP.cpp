/*
 * Holds a raster picture as one memory block (40-byte header, colour table, bottom-up rows) and
 * offers loading, saving, pixel and palette access, and whole-picture changes. Create is where
 * blocks are allocated; Copy, Rotate and the packed-bitmap constructor build on it, while Transfer
 * moves a block and Ghost borrows one. Load and Save pick a format class by type code and run it
 * on a temporary, so a failed decode leaves the caller's picture alone. m_header is the working
 * copy of the block's header, and a null m_block means no picture. The hue conversions and the row
 * iterator stand beside this and share no further state.
 */
#include "authoring/screens/images/ImageCP.h"
#include "authoring/screens/images/ProgramResources.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace duvodi {

// Seeks to the end to learn the size, then puts the position back so that a decoder can go on
// reading where it was. At position 30 of a 100-byte file the result is 70. A null file, a failed
// seek or a position at or past the end gives 0.
std::int64_t RemainingBytes(std::FILE* file) {
  if (file == nullptr) return 0;
  long pos = std::ftell(file);
  if (pos < 0 || std::fseek(file, 0, SEEK_END) != 0) return 0;
  long end = std::ftell(file);
  std::fseek(file, pos, SEEK_SET);
  return end > pos ? end - pos : 0;
}

CImageCP::CImageCP() { Init(); }
CImageCP::CImageCP(std::int32_t type) {
  Init();
  m_type = type;
}
CImageCP::CImageCP(const std::string& path, std::int32_t type) {
  Init();
  // A virtual call made during construction reaches this class's own Load, not an override. The
  // outcome shows through IsEmpty, since a constructor returns nothing.
  Load(path, type);
}
CImageCP::CImageCP(std::int32_t width, std::int32_t height, int bitsPerPixel) {
  Init();
  Create(width, height, bitsPerPixel);
}
CImageCP::CImageCP(const CImageCP& other) {
  Init();
  Copy(other);
}
CImageCP::CImageCP(const std::vector<std::uint8_t>& packed) {
  Init();
  BitmapInfoHeader h;
  if (packed.size() < sizeof h) return;
  std::memcpy(&h, packed.data(), sizeof h);
  // Create rounds depths up to 1, 4, 8 or 24, so 16 or 32 bits would get a row layout different
  // from the input's. Those depths and compressed data are turned away, leaving an empty picture.
  if (h.biCompression != 0 || !(h.biBitCount < 15 || h.biBitCount == 24)) return;
  if (Create(h.biWidth, h.biHeight, h.biBitCount) == nullptr) return;
  // Create has just filled m_header, so GetSize is the length our layout needs. A shorter input is
  // dropped here because the copy below would read past its end.
  if (packed.size() < GetSize()) {
    Clear();
    return;
  }
  std::memcpy(m_block, packed.data(), GetSize());
  // The block's header is ours (a colour count of 0 means the full table).
  SyncHeaderToBlock();
}
CImageCP& CImageCP::operator=(const CImageCP& other) {
  // Copy reaches Create, which first clears the target. Assigning a picture to itself would
  // therefore destroy the pixels before they were read.
  if (this != &other) Copy(other);
  return *this;
}
CImageCP::~CImageCP() { Clear(); }

void CImageCP::Init() {
  m_header = BitmapInfoHeader{};
  m_effWidth = 0;
  m_bits = nullptr;
  m_owner = nullptr;
  m_colorType = 0;
  m_lastError.clear();
  m_frame = m_numFrames = m_frameDelay = 0;
  m_type = kNone;
  m_transIndex = -1;
  m_jpegQuality = 75;
}

// Frees the block if this object owns it; a borrowed block is merely let go, because m_owned is
// empty then. m_header keeps its old values, so test IsEmpty rather than the width to know whether
// there is a picture.
void CImageCP::Clear() {
  m_owned.reset();
  m_block = nullptr;
  m_bits = nullptr;
  m_owner = nullptr;
}

void CImageCP::SetLastError(std::string text) {
  // The stored text is cut to at most 255 bytes.
  if (text.size() > 255) text.resize(255);
  m_lastError = std::move(text);
}

// Equals the number of bytes Create allocated, as long as nobody changes these three header fields
// afterwards. The whole-block copies depend on that.
std::uint32_t CImageCP::GetSize() const {
  return m_header.biSize + 4 * m_header.biClrUsed + m_header.biSizeImage;
}

// Points into the block, so writes change the picture directly and the pointer dies with the
// block. Null for 24-bit pictures, which have no colour table.
RgbQuad* CImageCP::GetPalette() const {
  if (m_block == nullptr || m_header.biClrUsed == 0) return nullptr;
  return reinterpret_cast<RgbQuad*>(m_block + m_header.biSize);
}

// Changes made through HeaderRef reach m_header alone. Call this afterwards, or the block handed
// out by GetBlock and CopyToHandle still starts with the old header.
void CImageCP::SyncHeaderToBlock() {
  if (m_block != nullptr) std::memcpy(m_block, &m_header, sizeof m_header);
}

// Drops the current picture first, so any failure leaves the object empty. On success just the
// header is written: colour table and pixels hold indeterminate bytes until the caller sets them.
std::uint8_t* CImageCP::Create(std::int32_t width, std::int32_t height, int bitsPerPixel) {
  Clear();
  // Rounds the depth up to a supported one: 2 becomes 4, 5 becomes 8, and 16 or 32 becomes 24.
  int bpp = bitsPerPixel < 2 ? 1 : bitsPerPixel < 5 ? 4 : bitsPerPixel < 9 ? 8 : 24;
  if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide) {
    SetLastError("Image size out of range");
    return nullptr;
  }
  // Rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 =
  // 4 words, so 16 bytes for 15 bytes of colour.
  std::uint32_t stride = StrideFor(width, bpp);
  std::uint64_t imageSize = static_cast<std::uint64_t>(stride) * static_cast<std::uint64_t>(height);
  std::uint32_t colours = bpp <= 8 ? (1u << bpp) : 0;
  // Summed in 64 bits because the side limit alone does not bound it: 32767 by 32767 at 24 bits is
  // over 3 GB. Once past the check below, the size fits the 32-bit header fields.
  std::uint64_t total = 40ull + 4ull * colours + imageSize;
  if (total > kMaxImageBytes) {
    SetLastError("Image too large");
    return nullptr;
  }
  // The nothrow form turns an allocation failure into a null pointer, which is reported as error
  // text and not as an exception.
  std::unique_ptr<std::uint8_t[]> block(new (std::nothrow) std::uint8_t[total]);
  if (!block) {
    SetLastError("Not enough memory for the image");
    return nullptr;
  }
  m_effWidth = stride;
  // 1 marks a palette picture, 2 a 24-bit one.
  m_colorType = bpp <= 8 ? 1 : 2;
  m_header.biWidth = width;
  m_header.biHeight = height;
  m_header.biPlanes = 1;
  m_header.biBitCount = static_cast<std::uint16_t>(bpp);
  m_header.biSizeImage = static_cast<std::uint32_t>(imageSize);
  m_header.biXPelsPerMeter = m_header.biYPelsPerMeter = 0;
  m_header.biClrUsed = colours;
  m_header.biClrImportant = 0;
  // Our block always carries a 40-byte header, whatever a file said.
  m_header.biSize = 40;
  m_owned = std::move(block);
  m_block = m_owned.get();
  std::memcpy(m_block, &m_header, sizeof m_header);
  m_bits = m_block + 40 + 4 * colours;
  return m_block;
}

// Makes a separate block with the source's pixels, palette and transparent index. Type, frame
// data, error text and JPEG quality are not taken over. An empty source empties the target and
// returns false.
bool CImageCP::Copy(const CImageCP& source) {
  if (source.IsEmpty()) {
    Clear();
    return false;
  }
  BitmapInfoHeader keep = source.m_header;
  if (Create(source.GetWidth(), source.GetHeight(), source.GetBpp()) == nullptr) return false;
  std::memcpy(m_block, source.m_block, GetSize());
  m_header.biCompression = keep.biCompression;
  m_transIndex = source.m_transIndex;
  return true;
}

// Moves the block without copying pixels and leaves the source empty. If the source was a ghost,
// the target becomes one too and the real owner must still outlive it. The target keeps its own
// type, requested frame, error text and JPEG quality.
void CImageCP::Transfer(CImageCP& source) {
  if (&source == this) return;
  Clear();
  m_header = source.m_header;
  m_effWidth = source.m_effWidth;
  m_colorType = source.m_colorType;
  m_transIndex = source.m_transIndex;
  m_frameDelay = source.m_frameDelay;
  m_numFrames = source.m_numFrames;
  m_owned = std::move(source.m_owned);
  m_block = source.m_block;
  m_bits = source.m_bits;
  m_owner = source.m_owner;
  source.m_block = nullptr;
  source.m_bits = nullptr;
  source.m_owner = nullptr;
  source.m_header = BitmapInfoHeader{};
  // The default header has biSize 40; setting 0 makes GetSize of the emptied source 0.
  source.m_header.biSize = 0;
  source.m_effWidth = 0;
  source.m_colorType = 0;
}

// Borrows the source's block: m_owned stays empty, so this object never frees it. The source must
// outlive the ghost and keep its block meanwhile, and a pixel written through either one shows in
// both.
void CImageCP::Ghost(const CImageCP& source) {
  Clear();
  m_header = source.m_header;
  m_effWidth = source.m_effWidth;
  m_colorType = source.m_colorType;
  m_transIndex = source.m_transIndex;
  m_frameDelay = source.m_frameDelay;
  m_jpegQuality = source.m_jpegQuality;
  m_block = source.m_block;
  m_bits = source.m_bits;
  m_owner = &source;
}

std::vector<std::uint8_t> CImageCP::CopyToHandle() const {
  if (IsEmpty()) return {};
  return std::vector<std::uint8_t>(m_block, m_block + GetSize());
}

bool CImageCP::Load(const std::string& path, std::int32_t type) {
  // The "e" asks the C library for close-on-exec, so the descriptor does not pass to programs the
  // process starts.
  std::FILE* f = std::fopen(path.c_str(), "rbe");
  if (f == nullptr) return false;
  bool ok = Load(f, type);
  std::fclose(f);
  return ok;
}

bool CImageCP::Save(const std::string& path, std::int32_t type) {
  std::FILE* f = std::fopen(path.c_str(), "wbe");
  if (f == nullptr) return false;
  bool ok = Save(f, type);
  // Buffered bytes may not reach the disk until fclose, so a full disk can first show here. An
  // earlier encoder error is kept, as the text is replaced only when encoding had succeeded.
  if (std::fclose(f) != 0 && ok) {
    SetLastError("Write error");
    ok = false;
  }
  return ok;
}

namespace {
// Decodes into a temporary of the format's class; the caller's picture changes only on success.
template <class T, class F>
bool DecodeInto(CImageCP& target, std::int32_t frame, F&& decode) {
  T temp;
  // The frame to decode is set on the target, so it has to be handed to the temporary before
  // decoding starts.
  temp.SetFrame(frame);
  bool ok = decode(temp);
  if (ok && temp.IsEmpty() == false) {
    target.Transfer(temp);
  } else if (ok) {
    // A decoder may succeed without producing a picture. The result is still true, but the target
    // keeps what it had, so true alone does not prove that a new picture arrived.
    target.SetLastError("");
  } else {
    target.SetLastError(temp.GetLastError());
  }
  return ok;
}
template <class T>
bool EncodeFrom(CImageCP& source, std::FILE* file) {
  T temp;
  // Encoding reads the source's own block through a ghost, which avoids a second copy of the
  // pixels and also carries the transparent index and JPEG quality across.
  temp.Ghost(source);
  bool ok = temp.Encode(file);
  source.SetLastError(temp.GetLastError());
  return ok;
}
}  // namespace

// The type is recorded before decoding and stays recorded even when the load fails. Decoding
// begins at the file's current position, and the caller closes the file.
bool CImageCP::Load(std::FILE* file, std::int32_t type) {
  m_type = type;
  if (file == nullptr) return false;
  switch (type) {
    case kBmp: return DecodeInto<CImageBMP>(*this, m_frame, [&](CImageBMP& t) { return t.Decode(file); });
    case kGif: return DecodeInto<CImageGIF>(*this, m_frame, [&](CImageGIF& t) { return t.Decode(file); });
    case kJpeg: return DecodeInto<CImageJPEG>(*this, m_frame, [&](CImageJPEG& t) { return t.Decode(file); });
    case kPng: return DecodeInto<CImagePNG>(*this, m_frame, [&](CImagePNG& t) { return t.Decode(file); });
    case kIco: return DecodeInto<CImageIcon>(*this, m_frame, [&](CImageIcon& t) { return t.Decode(file); });
    case kTiff: return DecodeInto<CImageTIFF>(*this, m_frame, [&](CImageTIFF& t) { return t.Decode(file); });
    default: return false;
  }
}

bool CImageCP::Save(std::FILE* file, std::int32_t type) {
  m_type = type;
  if (IsEmpty()) {
    SetLastError("Empty image");
    return false;
  }
  switch (type) {
    case kBmp: return EncodeFrom<CImageBMP>(*this, file);
    case kGif: return EncodeFrom<CImageGIF>(*this, file);
    case kJpeg: return EncodeFrom<CImageJPEG>(*this, file);
    case kPng: return EncodeFrom<CImagePNG>(*this, file);
    case kIco: return EncodeFrom<CImageIcon>(*this, file);
    case kTiff: return EncodeFrom<CImageTIFF>(*this, file);
    default: return false;
  }
}

bool CImageCP::LoadFromMemory(const std::uint8_t* data, std::size_t size, std::int32_t type) {
  if (type == kBmp)
    return DecodeInto<CImageBMP>(*this, m_frame, [&](CImageBMP& t) { return t.DecodeMemory(data, size); });
  if (type == kJpeg)
    return DecodeInto<CImageJPEG>(*this, m_frame, [&](CImageJPEG& t) { return t.Decode(nullptr, data, size); });
  return false;
}

bool CImageCP::LoadResource(std::int32_t resourceId, std::int32_t type) {
  ProgramResource resource;
  if (!FindPngResource(resourceId, resource)) {
    SetLastError("Unable to load resource!");
    return false;
  }
  if (type != kGif && type != kJpeg && type != kPng && type != kIco) {
    SetLastError("Unsupported operation for this format");
    return false;
  }
  // The decoders read streams, so the bytes go through an anonymous file.
  std::FILE* file = std::tmpfile();
  if (file == nullptr) {
    SetLastError("Unable to load resource!");
    return false;
  }
  // The flush belongs to the test because fwrite may only have filled a buffer; a write that fails
  // late would otherwise go unnoticed.
  bool ok = std::fwrite(resource.data, 1, resource.size, file) == resource.size && std::fflush(file) == 0;
  // C requires a repositioning between writing a stream and reading it, and the decoder must start
  // at the first byte.
  std::rewind(file);
  if (ok) ok = Load(file, type);
  else SetLastError("Unable to load resource!");
  std::fclose(file);
  return ok;
}

// Row 0 is the bottom of the picture. A position outside gives the transparent index, or 0 if none
// is set; Rotate relies on this for the corners the source does not cover.
std::uint8_t CImageCP::GetPixelIndex(std::int32_t x, std::int32_t y) const {
  if (IsEmpty()) return 0;
  if (!IsInside(x, y) || GetBpp() > 8) return m_transIndex >= 0 ? static_cast<std::uint8_t>(m_transIndex) : 0;
  const std::uint8_t* row = m_bits + static_cast<std::size_t>(y) * m_effWidth;
  switch (GetBpp()) {
    case 8: return row[x];
    // Two pixels share a byte, the left one in the high half: x = 5 reads the low half of byte 2.
    case 4: return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
    // Eight pixels share a byte, the leftmost in the top bit: x = 10 reads byte 1 shifted right by
    // 5.
    default: return (row[x >> 3] >> (7 - (x & 7))) & 1;
  }
}

// Positions outside and 24-bit pictures are ignored. An index too large for the depth loses its
// high bits, so 0x1F is stored as 15 at 4 bits; neighbours in the same byte keep their values.
void CImageCP::SetPixelIndex(std::int32_t x, std::int32_t y, std::uint8_t index) {
  if (IsEmpty() || !IsInside(x, y) || GetBpp() > 8) return;
  std::uint8_t* row = m_bits + static_cast<std::size_t>(y) * m_effWidth;
  switch (GetBpp()) {
    case 8: row[x] = index; break;
    case 4:
      if (x & 1) row[x >> 1] = static_cast<std::uint8_t>((row[x >> 1] & 0xF0) | (index & 0x0F));
      else row[x >> 1] = static_cast<std::uint8_t>((row[x >> 1] & 0x0F) | ((index & 0x0F) << 4));
      break;
    default: {
      std::uint8_t bit = static_cast<std::uint8_t>(0x80 >> (x & 7));
      if (index & 1) row[x >> 3] |= bit;
      else row[x >> 3] &= static_cast<std::uint8_t>(~bit);
    }
  }
}

// Colours are stored blue, green, red. Outside the picture the result is the transparent palette
// colour, or black when there is none or no palette.
RgbQuad CImageCP::GetPixelColor(std::int32_t x, std::int32_t y) const {
  if (IsEmpty()) return {};
  if (!IsInside(x, y)) return m_transIndex >= 0 ? GetPaletteColor(static_cast<std::uint8_t>(m_transIndex)) : RgbQuad{};
  if (GetBpp() > 8) {
    const std::uint8_t* p = m_bits + static_cast<std::size_t>(y) * m_effWidth + 3 * static_cast<std::size_t>(x);
    return RgbQuad{p[0], p[1], p[2], 0};
  }
  return GetPaletteColor(GetPixelIndex(x, y));
}

void CImageCP::SetPixelColor(std::int32_t x, std::int32_t y, RgbQuad c) {
  if (IsEmpty() || !IsInside(x, y)) return;
  // A palette picture can't hold an arbitrary colour, so the nearest entry is stored. That
  // searches the table for each pixel, which is why code that already knows the index uses
  // SetPixelIndex.
  if (GetBpp() <= 8) {
    SetPixelIndex(x, y, GetNearestIndex(c));
    return;
  }
  std::uint8_t* p = m_bits + static_cast<std::size_t>(y) * m_effWidth + 3 * static_cast<std::size_t>(x);
  p[0] = c.blue;
  p[1] = c.green;
  p[2] = c.red;
}

void CImageCP::SetPixelColor(std::int32_t x, std::int32_t y, ColorRef c) {
  SetPixelColor(x, y, RgbQuad{static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                              static_cast<std::uint8_t>(c), 0});
}

// Compares squared distances over the three channels, at most 3 * 255 * 255 = 195075. An exact
// match ends the search, and among equal distances the lowest index wins. Without a palette the
// answer is 0.
std::uint8_t CImageCP::GetNearestIndex(RgbQuad c) const {
  RgbQuad* pal = GetPalette();
  if (pal == nullptr) return 0;
  long best = -1;
  std::uint8_t bestIndex = 0;
  for (std::uint32_t i = 0; i < GetNumColors(); ++i) {
    long db = pal[i].blue - c.blue, dg = pal[i].green - c.green, dr = pal[i].red - c.red;
    long d = db * db + dg * dg + dr * dr;
    if (d == 0) return static_cast<std::uint8_t>(i);
    if (best < 0 || d < best) {
      best = d;
      bestIndex = static_cast<std::uint8_t>(i);
    }
  }
  return bestIndex;
}

// Accepts an exact match only, unlike GetNearestIndex, and returns the first of duplicate entries.
// The reserved byte plays no part in the comparison.
std::int32_t CImageCP::GetColorIndex(ColorRef c) const {
  RgbQuad* pal = GetPalette();
  if (pal == nullptr) return -1;
  RgbQuad want{static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c), 0};
  for (std::uint32_t i = 0; i < GetNumColors(); ++i)
    if (pal[i] == want) return static_cast<std::int32_t>(i);
  return -1;
}

// A colour missing from the palette leaves the previous transparent index in place.
bool CImageCP::SetTransparentColor(ColorRef c) {
  std::int32_t i = GetColorIndex(c);
  if (i < 0) return false;
  m_transIndex = i;
  return true;
}

bool CImageCP::SetPaletteColor(std::uint8_t index, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  RgbQuad* pal = GetPalette();
  if (pal == nullptr || index >= GetNumColors()) return false;
  pal[index] = RgbQuad{b, g, r, 0};
  return true;
}

RgbQuad CImageCP::GetPaletteColor(std::uint8_t index) const {
  RgbQuad* pal = GetPalette();
  if (pal == nullptr || index >= GetNumColors()) return {};
  return pal[index];
}

void CImageCP::SetPalette(const RgbQuad* entries, std::uint32_t count) {
  RgbQuad* pal = GetPalette();
  if (pal == nullptr || entries == nullptr) return;
  // Extra entries are ignored, and a shorter list leaves the rest of the table as it was.
  std::memcpy(pal, entries, 4 * std::min(count, GetNumColors()));
}

void CImageCP::SetGrayPalette() {
  RgbQuad* pal = GetPalette();
  if (pal == nullptr) return;
  for (std::uint32_t i = 0; i < GetNumColors(); ++i) {
    // With 256 entries each grey equals its index; 16 entries step by 16 up to 240, and 2 entries
    // give 0 and 128.
    auto g = static_cast<std::uint8_t>(i * 256 / GetNumColors());
    pal[i] = RgbQuad{g, g, g, 0};
  }
}

// Sets raw bytes, not pixels. To fill a 4-bit picture with index 3 pass 0x33, and for a 1-bit
// picture of ones pass 0xFF.
void CImageCP::Fill(std::uint8_t value) {
  if (!IsEmpty()) std::memset(m_bits, value, m_header.biSizeImage);
}

void CImageCP::Negative() {
  if (IsEmpty()) return;
  if (GetBpp() > 8) {
    for (std::uint32_t i = 0; i < m_header.biSizeImage; ++i) m_bits[i] = static_cast<std::uint8_t>(~m_bits[i]);
    return;
  }
  // Inverting the table is enough for a palette picture: the pixels keep their indexes and show
  // the new colours.
  RgbQuad* pal = GetPalette();
  for (std::uint32_t i = 0; i < GetNumColors(); ++i)
    pal[i] = RgbQuad{static_cast<std::uint8_t>(~pal[i].blue), static_cast<std::uint8_t>(~pal[i].green),
                     static_cast<std::uint8_t>(~pal[i].red), 0};
}

void CImageCP::GrayScale() {
  if (IsEmpty()) return;
  auto grey = [](RgbQuad c) {
    // The weights add up to 100, so white stays 255, while pure red becomes 30 * 255 / 100 = 76.
    auto g = static_cast<std::uint8_t>((30 * c.red + 59 * c.green + 11 * c.blue) / 100);
    return RgbQuad{g, g, g, 0};
  };
  if (GetBpp() <= 8) {
    RgbQuad* pal = GetPalette();
    for (std::uint32_t i = 0; i < GetNumColors(); ++i) pal[i] = grey(pal[i]);
    return;
  }
  for (std::int32_t y = 0; y < GetHeight(); ++y)
    for (std::int32_t x = 0; x < GetWidth(); ++x) SetPixelColor(x, y, grey(GetPixelColor(x, y)));
}

// Reads rows from this picture and writes them in reverse order into a full copy, which already
// brings the header and palette. If the copy can't be made, the picture is unchanged.
bool CImageCP::Flip() {
  if (IsEmpty()) return false;
  CImageCP copy;
  if (!copy.Copy(*this)) return false;
  for (std::int32_t y = 0; y < GetHeight(); ++y)
    std::memcpy(copy.m_bits + static_cast<std::size_t>(y) * m_effWidth,
                m_bits + static_cast<std::size_t>(GetHeight() - 1 - y) * m_effWidth, m_effWidth);
  Transfer(copy);
  return true;
}

bool CImageCP::Mirror() {
  if (IsEmpty()) return false;
  CImageCP copy;
  if (!copy.Copy(*this)) return false;
  for (std::int32_t y = 0; y < GetHeight(); ++y)
    for (std::int32_t x = 0; x < GetWidth(); ++x) {
      if (GetBpp() > 8) copy.SetPixelColor(GetWidth() - 1 - x, y, GetPixelColor(x, y));
      else copy.SetPixelIndex(GetWidth() - 1 - x, y, GetPixelIndex(x, y));
    }
  Transfer(copy);
  return true;
}

void CImageCP::SwapRedBlue(std::uint8_t* bytes, std::size_t length) {
  // The bound skips an incomplete last triple: of 7 bytes, 0 and 2 swap, 3 and 5 swap, and byte 6
  // stays.
  for (std::size_t i = 0; i + 2 < length; i += 3) std::swap(bytes[i], bytes[i + 2]);
}

void CImageCP::SetPalette(std::uint32_t count, const std::uint8_t* red, const std::uint8_t* green,
                          const std::uint8_t* blue) {
  RgbQuad* pal = GetPalette();
  if (pal == nullptr || red == nullptr) return;
  // Green must be settled before blue, since blue falls back on green. With red alone, the three
  // channels are equal and the palette is grey.
  if (green == nullptr) green = red;
  if (blue == nullptr) blue = green;
  for (std::uint32_t i = 0; i < std::min(count, GetNumColors()); ++i) pal[i] = RgbQuad{blue[i], green[i], red[i], 0};
}

void CImageCP::SetPaletteRgb(const std::uint8_t* rgb, std::uint32_t count) {
  RgbQuad* pal = GetPalette();
  if (pal == nullptr || rgb == nullptr) return;
  for (std::uint32_t i = 0; i < std::min(count, GetNumColors()); ++i)
    pal[i] = RgbQuad{rgb[3 * i + 2], rgb[3 * i + 1], rgb[3 * i], 0};
}

void CImageCP::BlendPalette(ColorRef colour, int percent) {
  RgbQuad* pal = GetPalette();
  if (pal == nullptr) return;
  int p = std::clamp(percent, 0, 100);
  int r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
  // At 25 percent, an old value of 100 moves towards 200 as (200 * 25 + 100 * 75) / 100 = 125. 0
  // percent keeps the channels and 100 gives the target colour.
  auto mix = [p](int target, int old) { return static_cast<std::uint8_t>((target * p + old * (100 - p)) / 100); };
  for (std::uint32_t i = 0; i < GetNumColors(); ++i)
    pal[i] = RgbQuad{mix(b, pal[i].blue), mix(g, pal[i].green), mix(r, pal[i].red), 0};
}

void CImageCP::SwapColors(std::int64_t from, std::int64_t to) {
  if (IsEmpty()) return;
  auto quad = [](std::int64_t c) {
    return RgbQuad{static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c), 0};
  };
  RgbQuad a = quad(from == -1 ? 0 : from), b = quad(to == -1 ? 0xFFFFFF : to);
  // Decides from the old colour in one step, so a colour just turned into b is not turned back
  // into a.
  auto swap = [&](RgbQuad c) { return c == a ? b : c == b ? a : c; };
  if (GetBpp() <= 8) {
    RgbQuad* pal = GetPalette();
    for (std::uint32_t i = 0; i < GetNumColors(); ++i) pal[i] = swap(pal[i]);
    return;
  }
  for (std::int32_t y = 0; y < GetHeight(); ++y)
    for (std::int32_t x = 0; x < GetWidth(); ++x) SetPixelColor(x, y, swap(GetPixelColor(x, y)));
}

// Finds the box that holds the turned corners, then walks the target pixels and looks up the
// source pixel for each, so no holes appear. With row 0 at the bottom, a positive angle turns
// clockwise. The picture is replaced only after the new one is complete.
bool CImageCP::Rotate(double angle) {
  if (IsEmpty()) return false;
  const double theta = -angle * 3.14159265358979323846 / 180.0, c = std::cos(theta), s = std::sin(theta);
  const double w = GetWidth(), h = GetHeight();
  int minX = 0, maxX = 0, minY = 0, maxY = 0;
  // The fourth corner is the origin, covered by the zero starting values. A 4 by 2 picture turned
  // by 90 gives corners (0,-4), (2,0) and (2,-4), hence a box 2 wide and 4 high.
  for (auto [sx, sy] : {std::pair{w, 0.0}, {0.0, h}, {w, h}}) {
    int x = static_cast<int>(std::lround(sx * c - sy * s)), y = static_cast<int>(std::lround(sx * s + sy * c));
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
  }
  CImageCP turned;
  if (maxX <= minX || maxY <= minY || turned.Create(maxX - minX, maxY - minY, GetBpp()) == nullptr) return false;
  if (GetPalette() != nullptr) turned.SetPalette(GetPalette(), GetNumColors());
  turned.m_transIndex = m_transIndex;
  for (int y = minY; y < maxY; ++y)
    for (int x = minX; x < maxX; ++x) {
      // Sampled at pixel centres, so a turn by 0 or by a right angle moves no pixel.
      double cx = x + 0.5, cy = y + 0.5;
      // Applies the inverse turn. In the 4 by 2 example, target pixel (0,0) has its centre at
      // (0.5,-3.5) and takes source pixel (3,0).
      auto srcX = static_cast<std::int32_t>(std::floor(cx * c + cy * s));
      auto srcY = static_cast<std::int32_t>(std::floor(cy * c - cx * s));
      if (GetBpp() <= 8) turned.SetPixelIndex(x - minX, y - minY, GetPixelIndex(srcX, srcY));
      else turned.SetPixelColor(x - minX, y - minY, GetPixelColor(srcX, srcY));
    }
  Transfer(turned);
  return true;
}

namespace {
constexpr int kHlsMax = 240, kRgbMax = 255, kUndefinedHue = kHlsMax * 2 / 3;
// Gives one channel from the hue circle of 240 steps: it rises from n1 to n2 below 40, holds n2 up
// to 120, falls back until 160, then stays at n1. Adding 20 before dividing by 40 rounds to
// nearest. The hue is wrapped once, enough for the 80-step offsets HSLtoRGB applies.
int HueToRgb(int n1, int n2, int hue) {
  if (hue < 0) hue += kHlsMax;
  if (hue > kHlsMax) hue -= kHlsMax;
  if (hue < kHlsMax / 6) return n1 + (((n2 - n1) * hue + kHlsMax / 12) / (kHlsMax / 6));
  if (hue < kHlsMax / 2) return n2;
  if (hue < kHlsMax * 2 / 3) return n1 + (((n2 - n1) * (kHlsMax * 2 / 3 - hue) + kHlsMax / 12) / (kHlsMax / 6));
  return n1;
}
}  // namespace

RgbQuad CImageCP::RGBtoHSL(RgbQuad colour) {
  int r = colour.red, g = colour.green, b = colour.blue;
  int hi = std::max({r, g, b}), lo = std::min({r, g, b});
  int l = ((hi + lo) * kHlsMax + kRgbMax) / (2 * kRgbMax), h, s;
  // Greys must leave here, because the other branch divides by the channel difference.
  if (hi == lo) {
    s = 0;
    h = kUndefinedHue;
  } else {
    int sum = hi + lo, d = hi - lo;
    s = l <= kHlsMax / 2 ? (d * kHlsMax + sum / 2) / sum : (d * kHlsMax + (2 * kRgbMax - sum) / 2) / (2 * kRgbMax - sum);
    int rd = ((hi - r) * (kHlsMax / 6) + d / 2) / d, gd = ((hi - g) * (kHlsMax / 6) + d / 2) / d,
        bd = ((hi - b) * (kHlsMax / 6) + d / 2) / d;
    // The largest channel picks the base hue: 0 for red, 80 for green, 160 for blue. Pure red has
    // gd = bd = 40 and so hue 0. On a tie red is tested first, then green.
    h = r == hi ? bd - gd : g == hi ? kHlsMax / 3 + rd - bd : 2 * kHlsMax / 3 + gd - rd;
    if (h < 0) h += kHlsMax;
    if (h > kHlsMax) h -= kHlsMax;
  }
  return RgbQuad{static_cast<std::uint8_t>(l), static_cast<std::uint8_t>(s), static_cast<std::uint8_t>(h), 0};
}

// Expects the layout RGBtoHSL returns, with hue in red and lightness in blue. Rounding makes the
// round trip inexact: grey 128 has lightness 120 and comes back as 127.
RgbQuad CImageCP::HSLtoRGB(RgbQuad hsl) {
  int h = hsl.red, s = hsl.green, l = hsl.blue;
  if (s == 0) {
    auto v = static_cast<std::uint8_t>(l * kRgbMax / kHlsMax);
    return RgbQuad{v, v, v, 0};
  }
  int m2 = l <= kHlsMax / 2 ? (l * (kHlsMax + s) + kHlsMax / 2) / kHlsMax : l + s - (l * s + kHlsMax / 2) / kHlsMax;
  // m1 and m2 are the lowest and highest channel levels. For hue 0, saturation 240 and lightness
  // 120 they are 0 and 240, which gives red 255 and green and blue 0.
  int m1 = 2 * l - m2;
  auto part = [&](int hue) {
    return static_cast<std::uint8_t>(std::clamp((HueToRgb(m1, m2, hue) * kRgbMax + kHlsMax / 2) / kHlsMax, 0, 255));
  };
  return RgbQuad{part(h - kHlsMax / 3), part(h), part(h + kHlsMax / 3), 0};
}

// Must run before a top-down walk, since a new iterator stands on row 0, the bottom one.
void CImageIterator::Upset() { m_y = m_image.GetHeight() - 1; }
bool CImageIterator::PrevRow() {
  // Stepping below row 0 leaves m_y negative, so ItOK turns false and Row returns null.
  if (--m_y < 0) return false;
  return true;
}
void CImageIterator::SetY(std::int32_t y) {
  // The height itself is accepted, one past the top row, so that the next PrevRow lands on the top
  // row. Other positions outside are ignored.
  if (y >= 0 && y <= m_image.GetHeight()) m_y = y;
}
std::uint8_t* CImageIterator::Row() const {
  if (!ItOK() || m_image.IsEmpty()) return nullptr;
  return m_image.GetBits() + static_cast<std::size_t>(m_y) * m_image.GetEffWidth();
}
void CImageIterator::SetRow(const std::uint8_t* bytes, std::int64_t count) {
  std::uint8_t* row = Row();
  if (row == nullptr) return;
  // The width is used as a byte count, which covers the pixels of an 8-bit row; a 24-bit row needs
  // 3 * width passed explicitly.
  if (count < 0) count = m_image.GetWidth();
  std::memcpy(row, bytes, static_cast<std::size_t>(std::min<std::int64_t>(count, m_image.GetEffWidth())));
}
void CImageIterator::GetRow(std::uint8_t* bytes, std::int64_t count) const {
  std::uint8_t* row = Row();
  // Off the picture nothing is copied, and the caller's buffer keeps its old content.
  if (row == nullptr) return;
  if (count < 0) count = m_image.GetWidth();
  std::memcpy(bytes, row, static_cast<std::size_t>(std::min<std::int64_t>(count, m_image.GetEffWidth())));
}

}  // namespace duvodi
