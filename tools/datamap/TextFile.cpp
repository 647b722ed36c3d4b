/*
 * Writes and reads text files line by line, converting between UTF-8 in memory and the file's own
 * encoding. A writer goes Open, Write, Commit: text gathers in a buffer that spills to a work
 * file, a failed write is only remembered, and Commit reports it and puts the work file in the
 * target's place. A reader goes Open, then ReadLine until false; both it and SkipLine work on one
 * sliding buffer that Fill extends, with m_pos marking the first byte not yet consumed. The
 * closing pair of functions turns UTF-8 into code points and back.
 */
#include "tools/datamap/TextFile.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/encoding/TextEncoding.h"
#include "platform/files/Files.h"

namespace nuvratools {

namespace enc = platform::encoding;

namespace {

// Open builds names with this mark and the clean-up searches for it, so a change here leaves work
// files under the former mark unfound.
constexpr const char* kWorkMark = ".nuvtmp";

// A work file is `.<target>.nuvtmp<pid>.<random>` (older programs wrote
// `.nuvtmp<random>`). Its writer is asked: one that has gone leaves it to be
// removed at once, one still running keeps it. An older name has no writer
// to ask: it goes once an hour old.
enum class Writer { kGone, kRunning, kUnknown };

// Reads the process id that follows the mark: "4321.ab" gives 4321, while "4321ab" has no dot
// after its digits and gives kUnknown.
Writer WriterOf(const std::string& name, std::size_t mark) {
  const char* digits = name.c_str() + mark + std::strlen(kWorkMark);
  char* end = nullptr;
  const long pid = std::strtol(digits, &end, 10);
  if (end == digits || *end != '.' || pid <= 0) return Writer::kUnknown;
  // Signal 0 delivers nothing and only tests whether the process exists. Only ESRCH proves it
  // gone; a refusal such as EPERM means that a process has this id, so the file is kept.
  return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH ? Writer::kGone : Writer::kRunning;
}

}  // namespace

// Walks one folder without descending; an error in opening or advancing the listing ends the walk
// with the count so far. A file that cannot be removed is not counted.
int RemoveStaleWorkFiles(const std::string& folder) {
  constexpr std::time_t kAge = 3600;
  const std::time_t now = std::time(nullptr);
  int removed = 0;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder.empty() ? "." : folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const std::size_t mark = name.find(kWorkMark);
    if (name.empty() || name[0] != '.' || mark == std::string::npos) continue;
    struct stat st{};
    // lstat does not follow links, so a symbolic link bearing the mark is passed over, as are
    // folders.
    if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    const Writer writer = WriterOf(name, mark);
    if (writer == Writer::kRunning || (writer == Writer::kUnknown && now - st.st_mtime < kAge)) continue;
    if (::unlink(it->path().c_str()) == 0) ++removed;
  }
  return removed;
}

// m_file is set only between a successful Open and Commit, so this removes the work file of an
// abandoned export and does nothing after a Commit.
CTextFileWriter::~CTextFileWriter() {
  if (m_file) {
    std::fclose(m_file);
    platform::files::RemoveFile(m_temp);
  }
}

bool CTextFileWriter::Open(const std::string& target, Encoding encoding) {
  m_target = target;
  m_encoding = encoding;
  std::string folder = platform::files::FolderOf(target);
  if (folder.empty()) folder = ".";
  // Runs before this writer's own work file exists, and clears what killed runs left in the same
  // folder.
  RemoveStaleWorkFiles(folder);
  std::string name = target.substr(target.find_last_of('/') + 1);
  if (name.size() > 120) {  // leaves room for the mark in a 255-byte name
    // Steps back over UTF-8 continuation bytes so that the cut falls between characters. If byte
    // 120 is the second byte of an "é", n drops to 119 and the whole character is left out.
    std::size_t n = 120;
    while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
    name.resize(n);
  }
  // The process id goes right after the mark and is closed by a dot, the form WriterOf parses. The
  // work file lies in the target's folder because a rename cannot cross file systems.
  m_temp = platform::files::CreateTempFile("." + name + kWorkMark + std::to_string(::getpid()) + ".", {}, folder);
  if (m_temp.empty() || !(m_file = std::fopen(m_temp.c_str(), "wb"))) {
    m_error = "Impossible de créer le fichier '" + target + "'";
    if (!m_temp.empty()) platform::files::RemoveFile(m_temp);
    return false;
  }
  // The signature goes through the buffer, ahead of any text, so even an export with no Write call
  // gets it.
  if (encoding == kUtf16) m_buffer.assign("\xFF\xFE", 2);
  return true;
}

void CTextFileWriter::Write(const std::string& text) {
  if (!m_file) return;
  switch (m_encoding) {
    case kUtf8: m_buffer += text; break;
    case kUtf16:
    case kUtf16NoBom: m_buffer += enc::Utf8ToUtf16le(text); break;
    case kAnsi: {
      if (enc::IsAscii(text)) {
        m_buffer += text;
        break;
      }
      std::string ansi;
      // Text that cannot be converted is replaced whole by '#', one for each byte of its UTF-8
      // form.
      if (!enc::Utf8ToAnsi(enc::SanitiseUtf8(text), ansi)) ansi.assign(text.size(), '#');
      m_buffer += ansi;
      break;
    }
  }
  // Spills at 1 MiB. The buffer is emptied even when the write fails, so memory stays bounded, and
  // m_failed makes Commit refuse the file later.
  if (m_buffer.size() >= (1u << 20)) {
    if (std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_file) != m_buffer.size()) m_failed = true;
    m_buffer.clear();
  }
}

bool CTextFileWriter::Commit() {
  if (!m_file) return false;
  if (!m_buffer.empty() && std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_file) != m_buffer.size())
    m_failed = true;
  m_buffer.clear();
  // The data must reach the disk before the rename; otherwise a system crash could leave the
  // target's name on an incomplete file.
  if (std::fflush(m_file) != 0 || ::fsync(fileno(m_file)) != 0) m_failed = true;
  std::fclose(m_file);
  // From here the destructor no longer cleans up, so the failure branch below removes the work
  // file itself. A second Commit returns false.
  m_file = nullptr;
  std::string why;
  if (m_failed || !platform::files::ReplaceFile(m_temp, m_target, &why)) {
    m_error = "Erreur d'écriture du fichier '" + m_target + "'" + (why.empty() ? "" : " : " + why);
    platform::files::RemoveFile(m_temp);
    return false;
  }
  return true;
}

CTextFileReader::~CTextFileReader() {
  if (m_file) std::fclose(m_file);
}

bool CTextFileReader::Open(const std::string& path, bool utf16WithoutMark) {
  m_file = std::fopen(path.c_str(), "rb");
  if (!m_file) {
    m_error = "Impossible d'ouvrir le fichier '" + path + "'";
    return false;
  }
  m_length = platform::files::FileSize(path);
  // The first chunk must be loaded before the signature tests. An empty file still opens, and its
  // first ReadLine returns false.
  Fill();
  // With no signature found, m_kind stays kAnsi, which is provisional: ReadLine may still change
  // it to UTF-8.
  if (m_buf.size() >= 2 && static_cast<unsigned char>(m_buf[0]) == 0xFF && static_cast<unsigned char>(m_buf[1]) == 0xFE) {
    m_kind = kUtf16;
    m_pos = 2;
  } else if (m_buf.size() >= 3 && m_buf.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    m_kind = kUtf8;
    m_pos = 3;
  } else if (utf16WithoutMark && m_buf.size() >= 2 && m_buf[0] != 0 && m_buf[1] == 0) {
    m_kind = kUtf16;
  }
  return true;
}

// Drops the consumed bytes, then appends up to 64 KiB. Positions in m_buf shift when m_pos was
// above 0, so callers must recompute their indexes from m_pos afterwards.
bool CTextFileReader::Fill() {
  if (m_eof || !m_file) return false;
  if (m_pos > 0) {
    m_buf.erase(0, m_pos);
    m_pos = 0;
  }
  char chunk[1 << 16];
  const std::size_t n = std::fread(chunk, 1, sizeof chunk, m_file);
  if (n == 0) {
    m_eof = true;
    return false;
  }
  m_buf.append(chunk, n);
  return true;
}

// Reads the line that starts at m_pos through its end, keeping no more of it
// than one chunk, and counts its separators (in the file's own units).
bool CTextFileReader::SkipLine(std::int64_t& taken) {
  const std::size_t unit = m_kind == kUtf16 ? 2 : 1;
  // The separator is compared with raw bytes, so it is first put into the file's encoding. If
  // Windows-1252 cannot express it, it is emptied and the field count stays 1.
  std::string sep = m_skipSeparator;
  if (m_kind == kUtf16) sep = enc::Utf8ToUtf16le(m_skipSeparator);
  else if (m_kind == kAnsi && !enc::IsAscii(sep) && !enc::Utf8ToAnsi(m_skipSeparator, sep)) sep.clear();
  auto at = [&](std::size_t i) -> int {
    if (unit == 1) return static_cast<unsigned char>(m_buf[i]);
    return static_cast<unsigned char>(m_buf[i]) | (static_cast<unsigned char>(m_buf[i + 1]) << 8);
  };
  // Bytes that must be in view before a position is judged, so that neither a separator nor a CR
  // LF is split between two chunks. At the end of the file the remaining bytes are judged as they
  // are.
  const std::size_t need = std::max(sep.size(), 2 * unit);
  taken = 0;
  m_longFields = 1;
  // Starts again from the line's beginning, not from where the limit was passed, so the earlier
  // separators count too. With ";", the line "a;b;c" ended by CR LF gives 3 fields and 7 bytes
  // taken.
  std::size_t k = m_pos;
  for (;;) {
    while (k + unit <= m_buf.size() && (m_eof || k + need <= m_buf.size())) {
      const int c = at(k);
      if (c == '\n' || c == '\r') {
        std::size_t next = k + unit;
        if (c == '\r' && next + unit <= m_buf.size() && at(next) == '\n') next += unit;
        taken += static_cast<std::int64_t>(next - m_pos);
        m_pos = next;
        return true;
      }
      if (!sep.empty() && m_buf.compare(k, sep.size(), sep) == 0) {
        ++m_longFields;
        k += sep.size();
      } else {
        k += unit;
      }
    }
    // Releases what has been scanned, so that the next Fill discards it and the buffer does not
    // grow with the line.
    taken += static_cast<std::int64_t>(k - m_pos);
    m_pos = k;
    if (m_eof) {
      taken += static_cast<std::int64_t>(m_buf.size() - m_pos);
      m_pos = m_buf.size();
      return true;
    }
    Fill();
    k = m_pos;
  }
}

bool CTextFileReader::ReadLine(std::string& line, std::int64_t* bytes) {
  line.clear();
  m_long = false;
  auto skipLong = [&] {
    std::int64_t taken = 0;
    SkipLine(taken);
    m_long = true;
    ++m_lines;
    if (bytes) *bytes = taken;
    return true;
  };
  const std::size_t unit = m_kind == kUtf16 ? 2 : 1;
  auto at = [&](std::size_t i) -> int {
    if (unit == 1) return static_cast<unsigned char>(m_buf[i]);
    return static_cast<unsigned char>(m_buf[i]) | (static_cast<unsigned char>(m_buf[i + 1]) << 8);
  };
  std::size_t i = m_pos;
  std::size_t end = std::string::npos;
  while (end == std::string::npos) {
    while (i + unit <= m_buf.size()) {
      const int c = at(i);
      if (c == '\n' || c == '\r') {
        // A CR at the end of the buffer may have its LF in the next chunk.
        if (c == '\r' && i + 2 * unit > m_buf.size() && !m_eof) break;
        end = i;
        break;
      }
      i += unit;
    }
    if (end != std::string::npos) break;
    // Kept relative to m_pos because Fill moves the data; the scan then resumes where it stopped
    // instead of rereading the line.
    const std::size_t offset = i - m_pos;
    // Tested before loading more, so that a huge line is not gathered in memory. A long line whose
    // end is already in the buffer is caught by the same test after the loop.
    if (m_maxLine > 0 && offset > m_maxLine && !m_skipSeparator.empty()) return skipLong();
    if (m_maxLine > 0 && offset > m_maxLine) {
      m_error = "La ligne " + std::to_string(m_lines + 1) + " dépasse la longueur permise (" +
                std::to_string(m_maxLine >> 20) + " Mo)";
      // Marks the input as exhausted, so later calls also return false and the message stays
      // available.
      m_eof = true;
      m_pos = m_buf.size();
      return false;
    }
    if (!Fill()) {
      if (m_pos + unit > m_buf.size()) return false;
      // The file's end: a CR the scan left for the next chunk still ends the line.
      const bool cr = i + unit <= m_buf.size() && at(i) == '\r';
      end = cr ? i : m_buf.size() - (m_buf.size() - m_pos) % unit;
      break;
    }
    i = m_pos + offset;
  }
  if (m_maxLine > 0 && end - m_pos > m_maxLine && !m_skipSeparator.empty()) return skipLong();
  line = m_buf.substr(m_pos, end - m_pos);
  // Steps over the line end, CR LF counting as one: for "ab" and CR LF, end is 2 past m_pos and
  // the line took 4 bytes.
  std::size_t next = end;
  if (next + unit <= m_buf.size()) {
    const bool cr = at(next) == '\r';
    next += unit;
    if (cr && next + unit <= m_buf.size() && at(next) == '\n') next += unit;
  } else {
    next = m_buf.size();
  }
  if (m_maxLine > 0 && end - m_pos > m_maxLine) {
    m_error = "La ligne " + std::to_string(m_lines + 1) + " dépasse la longueur permise (" +
              std::to_string(m_maxLine >> 20) + " Mo)";
    m_eof = true;
    m_pos = m_buf.size();
    return false;
  }
  ++m_lines;
  if (bytes) *bytes = static_cast<std::int64_t>(next - m_pos);
  m_pos = next;
  if (m_kind == kUtf16) {
    line = enc::Utf16leToUtf8(line);
  } else if (m_kind == kAnsi && !enc::IsAscii(line)) {
    // Among the first 500 lines, a non-ASCII line that is valid UTF-8 switches the rest of the
    // file to UTF-8 and is itself returned unchanged. The bytes C3 A9 do so; a lone E9 is
    // converted from Windows-1252 and leaves the question open for later lines.
    if (m_ansiLines < 500 && enc::IsValidUtf8(line)) m_kind = kUtf8;
    else line = enc::AnsiToUtf8(line);
  } else if (m_kind == kUtf8) {
    line = enc::SanitiseUtf8(line);
  }
  if (m_kind == kAnsi) ++m_ansiLines;
  return true;
}

}  // namespace nuvratools

namespace nuvratools {

// Decodes by the lead byte's length. For C3 A9, 0xC3 & 0x1F is 3, and 3 << 6 | 0x29 gives U+00E9.
std::u32string Utf8ToChars(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    // A stray or cut-off byte yields one U+FFFD and the scan moves on by a single byte, so a text
    // ending in E2 82 gives two of them and later characters are still found.
    if (n == 0 || i + static_cast<std::size_t>(n) > s.size()) {
      out.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    char32_t v = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    bool bad = false;
    for (int k = 1; k < n; ++k) {
      const unsigned char t = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((t & 0xC0) != 0x80) bad = true;
      v = (v << 6) | (t & 0x3F);
    }
    if (bad) {
      out.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    out.push_back(v);
    i += static_cast<std::size_t>(n);
  }
  return out;
}

// The inverse, choosing one to four bytes by the size of the value: U+20AC is below 0x10000 and
// becomes E2 82 AC. Bytes that were replaced on decoding come back as EF BF BD, not as they were.
std::string CharsToUtf8(std::u32string_view chars) {
  std::string out;
  out.reserve(chars.size());
  for (char32_t c : chars) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

}  // namespace nuvratools
