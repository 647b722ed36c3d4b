#include "mailer/sending/MailBody.h"

#include "mailer/sending/Helpers.h"
#include "mailer/sending/Texts.h"
#include "platform/files/Files.h"

#include <cstdio>

namespace postrel {

std::string NewHtmlBody() {
  const std::string lines[] = {"<html>",
                               LoadResString(319),
                               " <head>",
                               "     <META NAME=\"GENERATOR\" CONTENT=\"Nuvra - Postrel\">",
                               " </head>",
                               LoadResString(320),
                               LoadResString(321),
                               " <body bgcolor=\"#ffffff\">",
                               "",
                               "",
                               "",
                               "</body>",
                               LoadResString(322),
                               "</html>"};
  std::string body;
  for (size_t i = 0; i < std::size(lines); ++i) {
    if (i) body += "\r\n";
    body += lines[i];
  }
  return body;
}

std::string PreviewFilePath(const std::string& folder, int month, int day) {
  char stem[32];
  std::snprintf(stem, sizeof stem, "temp~%02d%02d", month % 100, day % 100);
  std::string base = folder + "/" + stem;
  std::string path = base + ".htm";
  for (int n = 1; FileHasData(path); ++n) {
    if (n > 1000) return {};
    path = base + "_" + std::to_string(n) + ".htm";
  }
  return path;
}

namespace {

// Windows-1252 to UTF-8; the five undefined bytes map to their C1 points.
std::string FromCp1252(const std::string& in) {
  static const char16_t kHigh[32] = {0x20AC, 0x81, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D, 0x017D, 0x8F,
                                     0x90, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D, 0x017E, 0x0178};
  std::string out;
  out.reserve(in.size());
  for (unsigned char c : in) {
    char32_t u = c < 0x80 ? c : (c < 0xA0 ? kHigh[c - 0x80] : c);
    if (u < 0x80) {
      out += static_cast<char>(u);
    } else if (u < 0x800) {
      out += static_cast<char>(0xC0 | (u >> 6));
      out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (u >> 12));
      out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return out;
}

}  // namespace

bool ReadMailDocument(const std::string& path, std::string& text, std::string* error) {
  std::string raw;
  if (!platform::files::ReadFile(path, raw, error)) return false;
  text = DecodeMailDocument(raw);
  return true;
}

std::string DecodeMailDocument(const std::string& raw) {
  const bool utf8 = raw.compare(0, 3, "\xEF\xBB\xBF") == 0;
  // Lines end in CR LF, LF or CR; joined again with CR LF, the last without.
  std::string joined;
  joined.reserve(raw.size() + raw.size() / 16);
  for (size_t i = utf8 ? 3 : 0; i < raw.size(); ++i) {
    char c = raw[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
      if (i + 1 < raw.size()) joined += "\r\n";
      continue;
    }
    joined += c;
  }
  return utf8 ? joined : FromCp1252(joined);
}

}  // namespace postrel

namespace postrel {

std::string ToCp1252(const std::string& in) { return ToCp1252(in, nullptr); }

std::string ToCp1252(const std::string& in, std::vector<char32_t>* missing) {
  static const char16_t kHigh[32] = {0x20AC, 0x81, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D, 0x017D, 0x8F,
                                     0x90, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D, 0x017E, 0x0178};
  std::string out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size();) {
    unsigned char c = static_cast<unsigned char>(in[i]);
    char32_t u = 0;
    size_t len = 1;
    if (c < 0x80) u = c;
    else if ((c & 0xE0) == 0xC0) { u = c & 0x1F; len = 2; }
    else if ((c & 0xF0) == 0xE0) { u = c & 0x0F; len = 3; }
    else if ((c & 0xF8) == 0xF0) { u = c & 0x07; len = 4; }
    else { out += '?'; ++i; continue; }
    if (i + len > in.size()) { out += '?'; break; }
    for (size_t k = 1; k < len; ++k) u = (u << 6) | (static_cast<unsigned char>(in[i + k]) & 0x3F);
    i += len;
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) { out += static_cast<char>(u); continue; }
    char mapped = '?';
    bool found = false;
    for (int k = 0; k < 32; ++k)
      if (kHigh[k] == u) {
        mapped = static_cast<char>(0x80 + k);
        found = true;
      }
    if (!found && missing) {
      missing->push_back(u);
      out += "&#" + std::to_string(static_cast<unsigned long>(u)) + ";";
      continue;
    }
    out += mapped;
  }
  return out;
}

std::string EncodeMailDocument(const std::string& text, bool isHtml) {
  std::vector<char32_t> missing;
  std::string bytes = ToCp1252(text, &missing);
  if (missing.empty() || isHtml) return bytes;
  // Plain text has no character references: the whole file goes in UTF-8,
  // marked so the reader does not take it for Windows-1252.
  return "\xEF\xBB\xBF" + text;
}

bool WriteMailDocument(const std::string& path, const std::string& text, std::string* error) {
  return WriteMailDocument(path, text, true, error);
}

bool WriteMailDocument(const std::string& path, const std::string& text, bool isHtml, std::string* error) {
  return platform::files::WriteFileAtomic(path, EncodeMailDocument(text, isHtml), error);
}

}  // namespace postrel
