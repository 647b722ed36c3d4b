/*
 * Turns a file, or bytes already in memory, into a decoded picture. The extension of the path
 * alone picks the decoder in both cases, and the caller's pointer is replaced only after a load
 * that gave a picture of non-zero size.
 */
#include <cctype>
#include <cstdio>

#include "authoring/screens/images/ImageCP.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"

namespace duvodi {

namespace {
constexpr unsigned IDS_CANNOT_READ_FILE = 63495;

bool Usable(const CImageCP& image) { return !image.IsEmpty() && image.GetWidth() != 0 && image.GetHeight() != 0; }

void Tell(const std::string& path) {
  std::string text = platform::strings::LoadString(IDS_CANNOT_READ_FILE);
  std::size_t at = text.find("%s");
  // Only the first %s is replaced; a text without one is shown as it is.
  if (at != std::string::npos) text.replace(at, 2, path);
  AfxMessageBox(text, MB_OK);
}
}  // namespace

std::int32_t ImageTypeForPath(const std::string& path) {
  std::size_t dot = path.rfind('.');
  std::size_t slash = path.find_last_of("/\\");
  // A dot before the last slash belongs to a folder: pics.old/logo has no extension and gives -1.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return -1;
  std::string ext = path.substr(dot);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == ".jpg" || ext == ".jpeg") return CImageCP::kJpeg;
  if (ext == ".gif") return CImageCP::kGif;
  if (ext == ".png") return CImageCP::kPng;
  if (ext == ".bmp") return CImageCP::kBmp;
  return -1;
}

bool LoadImageFile(const std::string& path, std::unique_ptr<CImageCP>& out, bool showMessage) {
  std::int32_t type = ImageTypeForPath(path);
  auto image = std::make_unique<CImageCP>();
  if (type >= 0 && image->Load(path, type) && Usable(*image)) {
    out = std::move(image);
    return true;
  }
  if (showMessage) Tell(path);
  return false;
}

bool LoadImageBytes(const std::string& path, const std::string& bytes, std::unique_ptr<CImageCP>& out) {
  std::int32_t type = ImageTypeForPath(path);
  if (type < 0 || bytes.empty()) return false;
  // The stream reads straight from bytes, without a copy, so it is closed before returning. The
  // const_cast holds because mode rb does not write.
  std::FILE* f = ::fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
  if (f == nullptr) return false;
  auto image = std::make_unique<CImageCP>();
  bool ok = image->Load(f, type) && Usable(*image);
  std::fclose(f);
  if (ok) out = std::move(image);
  return ok;
}

}  // namespace duvodi
