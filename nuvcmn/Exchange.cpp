// The .qex exchange file (a zip through libzip) and Read's dispatch.
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "nuvcmn/Markup.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"
#include "platform/files/Files.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kFormatEntry = "format";
constexpr std::string_view kFormatText = "NuvraQEX 1\n";
// The highest `format` version the reader accepts; a greater number is refused as too new. It has
// to agree with the number in kFormatText.
constexpr int kExchangeVersion = 1;
constexpr const char* kXmlEntry = "questionnaire.xml";
constexpr const char* kResourcePrefix = "resources/";
// Zip times start at 1980-01-01 in local time; the extra day keeps the value in range in time
// zones behind UTC.
constexpr time_t kEntryTime = 315532800 + 86400;  // 1980-01-02, a fixed time: saves are byte-identical

bool ReadAll(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  bytes = s.str();
  return !in.bad();
}

// The most an entry may unpack to: damaged or hostile sizes stop there.
std::uint64_t UnpackLimit(std::size_t fileSize) {
  // A 1000-byte file may unpack to 200000 + 1048576 = 1248576 bytes per entry; the fixed part
  // leaves room for tiny files that compress well.
  return static_cast<std::uint64_t>(fileSize) * 200 + (1u << 20);
}

// A safe relative path below the resource folder, or "" when the name leaves it.
std::string SafeRelative(std::string_view name) {
  // Backslashes are refused because Windows takes them as separators, which the split on '/' below
  // would not see.
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos ||
      name.find('\0') != std::string_view::npos)
    return {};
  std::vector<std::string> parts;
  CStaticTools::LireChaineSeparateurString(name, '/', parts);
  // "img/a.png" comes back unchanged, whereas "../a.png" and "img/./a.png" give "".
  for (const auto& p : parts)
    if (p.empty() || p == "." || p == "..") return {};
  return std::string(name);
}

bool WriteResource(const std::string& folder, const std::string& relative, std::string_view bytes) {
  std::error_code ec;
  fs::path target = fs::path(folder) / relative;
  // The error code is not looked at: if the folder could not be made, opening the file fails and
  // gives false.
  fs::create_directories(target.parent_path(), ec);
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// An entry with `complete` false holds what could be read of it, possibly nothing. The reader
// still uses those bytes but reports the file as damaged.
struct Entry {
  std::string name;
  std::string data;
  bool complete = true;
};

// Reads what it can of a damaged zip by walking its local headers.
std::vector<Entry> Salvage(std::string_view bytes) {
  std::vector<Entry> out;
  std::uint64_t limit = UnpackLimit(bytes.size());
  // Zip numbers are little-endian. The casts to unsigned char stop bytes from 0x80 up from being
  // sign-extended.
  auto u16 = [&](std::size_t p) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[p]) | (static_cast<unsigned char>(bytes[p + 1]) << 8));
  };
  auto u32 = [&](std::size_t p) { return u16(p) | (u16(p + 2) << 16); };
  std::size_t pos = 0;
  while ((pos = bytes.find("PK\x03\x04", pos)) != std::string_view::npos) {
    // A local header has 30 fixed bytes before its name, so the fixed offsets read below stay
    // within the data.
    if (pos + 30 > bytes.size()) break;
    std::uint32_t flags = u16(pos + 6), method = u16(pos + 8), crc = u32(pos + 14);
    std::uint32_t csize = u32(pos + 18), nlen = u16(pos + 26), xlen = u16(pos + 28);
    std::size_t data = pos + 30 + nlen + xlen;
    if (data > bytes.size()) break;
    Entry e;
    e.name = std::string(bytes.substr(pos + 30, nlen));
    std::size_t avail = bytes.size() - data;
    // With flag bit 3 set, the sizes and CRC follow the data in a descriptor, so the header's own
    // values cannot be used.
    bool sized = !(flags & 8) && csize > 0;
    // A size that runs past the end of the file is cut to what is there; without a size,
    // everything left is offered and inflate finds the end.
    std::size_t take = sized ? std::min<std::size_t>(csize, avail) : avail;
    if (method == 0) {
      // Stored data has no end mark of its own, so without a size the entry is passed over and the
      // search resumes after the signature.
      if (!sized) { pos += 4; continue; }
      e.data = std::string(bytes.substr(data, take));
      e.complete = take == csize;
    } else if (method == 8) {
      z_stream z{};
      // Negative window bits select raw deflate, as zip entries carry no zlib header.
      if (inflateInit2(&z, -MAX_WBITS) != Z_OK) break;
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data() + data));
      z.avail_in = static_cast<uInt>(std::min<std::size_t>(take, 0x7FFFFFFF));
      char buf[1 << 15];
      int rc = Z_OK;
      // The limit is tested between blocks, so an entry can pass it by less than one 32 KB buffer.
      while (rc == Z_OK && e.data.size() < limit) {
        z.next_out = reinterpret_cast<Bytef*>(buf);
        z.avail_out = sizeof buf;
        rc = inflate(&z, Z_NO_FLUSH);
        e.data.append(buf, sizeof buf - z.avail_out);
        // No input left and room still in the buffer means the stream is cut off; the bytes
        // unpacked so far are kept.
        if (rc == Z_BUF_ERROR || (rc == Z_OK && z.avail_in == 0 && z.avail_out != 0)) break;
      }
      // Reaching the limit or the end of the input leaves another code, so the entry is marked
      // incomplete.
      e.complete = rc == Z_STREAM_END;
      inflateEnd(&z);
    } else {
      pos += 4;
      continue;
    }
    // The check makes sense only when the header holds the CRC, that is, when bit 3 is clear.
    if (e.complete && !(flags & 8) && crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size())) != crc)
      e.complete = false;
    out.push_back(std::move(e));
    // A sized entry is skipped whole, so signatures inside its data are not taken for headers.
    // Without a size, the search goes on from inside the data.
    pos = data + (sized ? take : 0);
    // Makes sure the position moves forward even when nothing was taken.
    if (pos <= data) pos = data + 1;
  }
  return out;
}

// Reads the entries through libzip; false when the zip cannot be opened.
bool ReadZip(const std::string& bytes, std::vector<Entry>& entries) {
  zip_error_t error;
  zip_error_init(&error);
  // The 0 tells libzip not to free the buffer; it reads from `bytes` in place, which must
  // therefore outlive the archive.
  zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  if (!src) {
    zip_error_fini(&error);
    return false;
  }
  // ZIP_CHECKCONS adds consistency checks, so a zip with contradicting headers fails here and the
  // caller falls back to Salvage.
  zip_t* za = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (!za) {
    // The archive takes over the source only when the open succeeds; on failure it still has to be
    // freed here.
    zip_source_free(src);
    zip_error_fini(&error);
    return false;
  }
  std::uint64_t limit = UnpackLimit(bytes.size());
  zip_int64_t n = zip_get_num_entries(za, 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    Entry e;
    const char* name = zip_get_name(za, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
    if (!name) continue;
    e.name = name;
    // The declared size (within the cap) saves regrowing a large entry.
    zip_stat_t st;
    // The declared size is merely a hint and may be false, so at most 1 << 28 bytes (256 MB) are
    // reserved in advance.
    if (zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE))
      e.data.reserve(static_cast<std::size_t>(std::min<std::uint64_t>({st.size, limit, std::uint64_t{1} << 28})));
    zip_file_t* f = zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0);
    if (!f) {
      // Kept without data, so that the caller sees that something was lost.
      e.complete = false;
      entries.push_back(std::move(e));
      continue;
    }
    char buf[1 << 15];
    for (;;) {
      zip_int64_t k = zip_fread(f, buf, sizeof buf);
      // Also reached when libzip finds a wrong CRC at the end of the data; the bytes read before
      // stay in the entry.
      if (k < 0) { e.complete = false; break; }
      if (k == 0) break;
      e.data.append(buf, static_cast<std::size_t>(k));
      if (e.data.size() > limit) { e.complete = false; break; }
    }
    zip_fclose(f);
    entries.push_back(std::move(e));
  }
  // Nothing was changed, so the archive is discarded rather than closed.
  zip_discard(za);
  zip_error_fini(&error);
  return true;
}

// The version of a `format` entry. Files of earlier writers may hold any
// bytes there, so whatever is not "NuvraQEX <n>" counts as version 1.
int ExchangeVersion(std::string_view text) {
  constexpr std::string_view kMagic = "NuvraQEX ";
  // "NuvraQEX 2\n" gives 2; "NuvraQEX 2b" and "NuvraQEX 0" fall back to 1.
  if (text.substr(0, kMagic.size()) != kMagic) return 1;
  std::string_view rest = text.substr(kMagic.size());
  int version = 0;
  auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), version);
  if (ec != std::errc() || end == rest.data() || version < 1) return 1;
  if (end != rest.data() + rest.size() && *end != '\n') return 1;
  return version;
}

std::string ResourceFolderFor(const std::string& path, const std::string& folder) {
  if (!folder.empty()) return folder;
  return CQuestionnaire::GetTempFolderOfFile(path);
}

}  // namespace

// "a/poll.QEX" gives "a/poll.tmp/", and "a/poll.xml" gives "a/poll.xml.tmp/". Saving and reading
// both use it when no folder is named, so they agree on the place.
std::string CQuestionnaire::GetTempFolderOfFile(const std::string& path) {
  std::string base = path;
  if (base.size() >= 4 && CStaticTools::EqualsNoCase(std::string_view(base).substr(base.size() - 4), ".qex"))
    base.resize(base.size() - 4);
  return base + ".tmp/";
}

// Collects the resources, builds the whole zip in memory and then replaces the file in one step.
// True can still come with the ResourceMissing error code, when the file was written without some
// resource, so callers should look at the code too.
bool CQuestionnaire::SaveToExchangeFormat(const std::string& path, const std::string& folder) {
  std::string doc = GetQuestionsAsXMLText(true, true, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");

  // The resource files, by relative path.
  std::vector<std::pair<std::string, std::string>> resources;  // entry, disk path
  std::string resFolder = folder.empty() ? GetTempFolderOfFile(path) : folder;
  std::error_code ec;
  // The in-memory copies are the current bytes: they go into the folder (made
  // when the caller named it) and, when no folder exists, straight from memory.
  std::map<std::string, const std::string*> inMemory;  // entry -> bytes
  bool folderExists = !resFolder.empty() && fs::is_directory(resFolder, ec);
  // Only a copy to write makes the folder: an export without resources must
  // not leave an empty folder beside the file.
  bool anyInMemory = std::any_of(m_resources.begin(), m_resources.end(), [](const auto& r) {
    return r && !r->IsDeleted() && !r->m_storedExternally && r->HasMemory() &&
           !SafeRelative(r->GetFileName()).empty();
  });
  // Only a folder named by the caller is made. The second test accepts one that came into being in
  // the meantime.
  if (!folderExists && !folder.empty() && anyInMemory)
    folderExists = fs::create_directories(resFolder, ec) || fs::is_directory(resFolder, ec);
  for (const auto& r : m_resources) {
    if (!r || r->IsDeleted() || r->m_storedExternally || !r->HasMemory()) continue;
    std::string rel = SafeRelative(r->GetFileName());
    if (rel.empty()) continue;
    // The archive takes the bytes from memory, so a folder that refuses the
    // copy loses nothing from the file.
    if (folderExists) r->SaveMemoryToDisk(resFolder);
    // The map points into the resource objects, so m_resources must not change until the bytes are
    // copied below. If two resources share a name, the later one wins.
    inMemory[kResourcePrefix + rel] = &r->GetMemory();
  }
  if (folderExists) {
    // Takes in the regular files found below the folder, whether or not a resource in m_resources
    // names them.
    for (auto it = fs::recursive_directory_iterator(resFolder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      if (!it->is_regular_file(ec)) continue;
      std::string rel = fs::relative(it->path(), resFolder, ec).generic_string();
      if (!ec && !SafeRelative(rel).empty()) resources.emplace_back(kResourcePrefix + rel, it->path().string());
    }
  }
  // What has no file on disk gets an empty path; its bytes come from the map, so that path is not
  // opened.
  for (const auto& [entry, bytes] : inMemory) {
    bool onDisk = false;
    for (const auto& r : resources) onDisk = onDisk || r.first == entry;
    if (!onDisk) resources.emplace_back(entry, std::string());
  }
  // Directory order is unspecified; sorting by entry name gives the same zip for the same content.
  std::sort(resources.begin(), resources.end());

  // Built in memory, then written through a unique temporary that is flushed
  // and renamed over the file: a killed save leaves no half file, and two at
  // once leave one of the two whole files.
  zip_error_t zerror;
  zip_error_init(&zerror);
  zip_source_t* memory = zip_source_buffer_create(nullptr, 0, 0, &zerror);
  zip_t* za = memory ? zip_open_from_source(memory, ZIP_TRUNCATE, &zerror) : nullptr;
  zip_error_fini(&zerror);
  if (!za) {
    // A failed open leaves the source with the caller, just as in ReadZip.
    if (memory) zip_source_free(memory);
    SetLastError(QuestionnaireError::CannotWrite, path);
    return false;
  }
  // Adds a reference, because zip_close releases the archive's own and the finished bytes would go
  // with it. SFree below gives the added one back on each way out.
  zip_source_keep(memory);  // read back after zip_close
  struct SFree {
    zip_source_t* s;
    ~SFree() { zip_source_free(s); }
  } freeMemory{memory};
  bool ok = true;
  bool missing = false;
  // libzip reads the buffers only in zip_close: every one must outlive it.
  // The XML is large and repetitive: zlib's level 3 (its fastest full-match
  // search) packs it at under half the time of level 6 for about a quarter
  // more bytes. Resources keep level 6.
  constexpr int kStore = 0, kXmlLevel = 3, kResourceLevel = 6;
  auto addBuffer = [&](const char* name, std::string_view data, int level) {
    zip_source_t* s = zip_source_buffer(za, data.data(), data.size(), 0);
    if (!s) return false;
    zip_int64_t idx = zip_file_add(za, name, s, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    // Once added, the source belongs to the archive; it is freed here only when adding failed.
    if (idx < 0) {
      zip_source_free(s);
      return false;
    }
    zip_set_file_compression(za, static_cast<zip_uint64_t>(idx), level == kStore ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                             static_cast<zip_uint32_t>(level));
    zip_file_set_mtime(za, static_cast<zip_uint64_t>(idx), kEntryTime, 0);
    return true;
  };
  std::vector<std::string> keep;  // resource bytes must live until zip_close
  // The zip sources point into these strings. Without the reserve, growing the vector could move
  // short strings, whose bytes lie inside the string object, and leave the sources dangling.
  keep.reserve(resources.size());
  // Without the format mark or the XML the file would be useless, so failing here ends the save,
  // whereas a lost resource only sets `missing`.
  ok = addBuffer(kFormatEntry, kFormatText, kStore) && addBuffer(kXmlEntry, doc, kXmlLevel);
  for (const auto& [entry, disk] : resources) {
    if (!ok) break;
    std::string bytes;
    // Memory comes before disk, as the copy in the folder may be older if SaveMemoryToDisk could
    // not replace it.
    if (auto m = inMemory.find(entry); m != inMemory.end()) {
      bytes = *m->second;
    } else if (!ReadAll(disk, bytes)) {
      missing = true;
      continue;
    }
    keep.push_back(std::move(bytes));
    if (!addBuffer(entry.c_str(), keep.back(), kResourceLevel)) missing = true;
  }
  if (!ok) {
    zip_discard(za);
    SetLastError(QuestionnaireError::CannotWrite, path);
    return false;
  }
  if (zip_close(za) != 0) {
    // The message belongs to the archive, so it is copied before the discard. A failed zip_close
    // leaves the archive open, which is why it must be discarded.
    std::string detail = zip_strerror(za);
    zip_discard(za);
    SetLastError(QuestionnaireError::CannotWrite, path + ": " + detail);
    return false;
  }
  std::string bytes;
  zip_stat_t st;
  zip_stat_init(&st);
  bool read = zip_source_stat(memory, &st) == 0 && zip_source_open(memory) == 0;
  if (read) {
    bytes.resize(static_cast<std::size_t>(st.size));
    const zip_int64_t n = bytes.empty() ? 0 : zip_source_read(memory, bytes.data(), st.size);
    zip_source_close(memory);
    // A short read counts as failure, so a truncated zip does not replace the existing file.
    read = n >= 0 && static_cast<zip_uint64_t>(n) == st.size;
  }
  std::string why;
  if (!read || !platform::files::WriteFileAtomic(path, bytes, &why)) {
    SetLastError(QuestionnaireError::CannotWrite, why.empty() ? path : why);
    return false;
  }
  // What a killed save left: its temporary, or an older save's fixed name.
  platform::files::RemoveDeadTemporaries(path);
  std::remove((path + ".part").c_str());
  if (missing) {
    SetLastError(QuestionnaireError::ResourceMissing);
    return true;
  }
  ClearLastError();
  return true;
}

bool CQuestionnaire::ReadFromExchangeFormat(const std::string& path, const std::string& folder) {
  std::string bytes;
  if (!ReadAll(path, bytes)) {
    SetLastError(QuestionnaireError::CannotOpen, path);
    return false;
  }
  bool ok = ReadFromExchangeMemory(bytes, ResourceFolderFor(path, folder));
  // The code can be set after a successful read too, for damage or warnings. The path goes on a
  // line of its own, or stands alone when there is no message.
  if (m_lastErrorCode != 0) m_lastError += (m_lastError.empty() ? "" : "\n") + path;
  return ok;
}

// Everything is read into a separate questionnaire that replaces this one at the end, so a failed
// read changes only the error state here. A damaged file still gives true, with the Damaged code,
// as long as its XML can be used.
bool CQuestionnaire::ReadFromExchangeMemory(std::string_view data, const std::string& resFolder) {
  std::string bytes(data);
  std::vector<Entry> entries;
  bool damaged = false;
  if (!ReadZip(bytes, entries)) {
    entries = Salvage(bytes);
    damaged = true;
  }
  Entry* xmlEntry = nullptr;
  for (auto& e : entries) {
    if (!e.complete) damaged = true;
    // The first entry of that name wins. The pointer stays valid because the vector no longer
    // grows.
    if (e.name == kXmlEntry && !xmlEntry) xmlEntry = &e;
    // An incomplete mark is not trusted to judge the version; it just counts as damage.
    if (e.name == kFormatEntry && e.complete && ExchangeVersion(e.data) > kExchangeVersion) {
      SetLastError(QuestionnaireError::TooNew, e.data.substr(0, 40));
      return false;
    }
  }
  if (!xmlEntry) {
    SetLastError(QuestionnaireError::BadExchange);
    return false;
  }
  std::string doc;
  // Stays npos when no bad byte was met; otherwise it becomes a read warning below.
  std::size_t bad = std::string::npos;
  // Moves the XML out of its entry to avoid a second large copy. The resource loop later skips
  // that entry by its name.
  if (!DecodeXMLFileTaking(std::move(xmlEntry->data), doc, &bad)) {
    SetLastError(QuestionnaireError::BadExchange);
    return false;
  }
  CMarkup xml;
  if (!xml.TakeDocLenient(std::move(doc))) {
    // Needing the lenient parser already counts as damage; the read stops only if the result is
    // still not well formed.
    damaged = true;
    if (!xml.IsWellFormed()) {
      SetLastError(QuestionnaireError::BadExchange, xml.GetErrorText(MessagesInFrench()));
      return false;
    }
  }
  CQuestionnaire q;
  // Carried over because the move at the end overwrites the whole object, this path included.
  q.m_temporaryPath = m_temporaryPath;
  if (!q.FromXML(xml)) {
    SetLastError(QuestionnaireError::BadExchange, q.GetLastError());
    return false;
  }
  if (bad != std::string::npos) q.AddReadWarning(BadByteWarning(bad));
  // Noted before q is moved from, as its error state cannot be relied on afterwards.
  const bool warnings = q.GetLastErrorCode() == static_cast<std::int16_t>(QuestionnaireError::Warnings);
  const std::string warningText = q.GetLastError();
  // The resources.
  for (const auto& e : entries) {
    // Without a folder the questionnaire is still read; its resources are simply not unpacked.
    if (resFolder.empty()) break;
    // The second test skips a bare "resources/" folder entry, which has no file name.
    if (e.name.rfind(kResourcePrefix, 0) != 0 || e.name.size() == std::strlen(kResourcePrefix)) continue;
    std::string rel = SafeRelative(std::string_view(e.name).substr(std::strlen(kResourcePrefix)));
    // A refused name or a failed write marks the file as damaged but does not stop the others.
    // Incomplete data is written as far as it goes.
    if (rel.empty() || !WriteResource(resFolder, rel, e.data)) damaged = true;
  }
  *this = std::move(q);
  // Damage takes precedence over warnings, since there is a single error code to report.
  if (damaged) {
    SetLastError(QuestionnaireError::Damaged);
  } else if (warnings) {
    m_lastErrorCode = static_cast<std::int16_t>(QuestionnaireError::Warnings);
    m_lastError = warningText;
  } else {
    ClearLastError();
  }
  return true;
}

namespace {
// Shared by all questionnaires and null until SetQesReader is called; Read then answers
// StoreUnavailable for .qes and .mdb files. There is no lock, so set it before other threads read.
CQuestionnaire::QesReader g_qesReader = nullptr;
}  // namespace

void CQuestionnaire::SetQesReader(QesReader reader) { g_qesReader = reader; }

// The extension decides first; for an unknown one the first bytes do. The flags, language and
// `last` matter only to the registered reader.
bool CQuestionnaire::Read(const std::string& path, bool f1, bool f2, bool f3, bool f4, bool f5, int databaseType,
                          std::uint32_t language, bool last) {
  std::string file = path;
  if (databaseType == 3) {  // "Provider=...;data source=PATH;"
    std::string lower = CStaticTools::ToLower(path);
    std::size_t p = lower.find("data source=");
    if (p != std::string::npos) {
      // "data source=" has 12 characters. "Provider=X;Data Source=b.mdb;" becomes "b.mdb", while
      // text without that key is used whole as the path.
      file = path.substr(p + 12);
      std::size_t semi = file.find(';');
      if (semi != std::string::npos) file.resize(semi);
    }
  }
  std::string ext = CStaticTools::ToLower(fs::path(file).extension().string());
  if (ext == ".qex") return ReadFromExchangeFormat(file, "");
  if (ext == ".xml") return ReadXMLFile(file);
  if (ext == ".qes" || ext == ".mdb") {
    if (g_qesReader) {
      if (!(this->*g_qesReader)(file, f1, f2, f3, f4, f5, language, last)) return false;
      std::string shared = RaiseIdCounters();
      // The text is posted as a warning only if the reader left no code of its own, which would
      // otherwise be overwritten.
      if (!shared.empty() && m_lastErrorCode == 0) SetLastError(QuestionnaireError::Warnings, shared);
      return true;
    }
    SetLastError(QuestionnaireError::StoreUnavailable, file);
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    SetLastError(QuestionnaireError::CannotOpen, file);
    return false;
  }
  // Zeroed, so a file shorter than four bytes is compared against zeros and not against leftover
  // memory.
  char head[4] = {};
  in.read(head, 4);
  in.close();
  if (std::memcmp(head, "PK\x03\x04", 4) == 0) return ReadFromExchangeFormat(file, "");
  // FF FE is the UTF-16 little-endian byte order mark and EF begins the UTF-8 one; a '<' is taken
  // as XML without a mark.
  if ((head[0] == '\xFF' && head[1] == '\xFE') || head[0] == '<' || head[0] == '\xEF') return ReadXMLFile(file);
  SetLastError(QuestionnaireError::NotQuestionnaire, file);
  return false;
}
