/*
 * Builds zip archives on disk or in memory and reads items back, on top of libzip. One handle type
 * serves writing and reading, and its `writing` flag decides which functions accept it. Added data
 * is copied and handed to libzip, which packs it only when the archive is closed, so write errors
 * can surface as late as CloseZipZ or ZipGetMemory. Readers go through GetZipItemW, which checks
 * handle and index, before they unpack. A handle from CreateZipZ ends in CloseZipZ, one from
 * OpenZipU in CloseZipU.
 */
#include "nuvcmn/Zip.h"

#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

// `memory` is set only by the in-memory CreateZipZ, and CloseZipZ picks its path by it. A handle
// opened from bytes leaves it null and keeps its data in `bytes`. A null `archive` means the
// archive is already closed, and adding or reading then answers ZR_ARGS.
struct HZIP__ {
  zip_t* archive = nullptr;
  zip_source_t* memory = nullptr;  // memory zips: the buffer source (kept)
  bool writing = false;
  std::string path, tempPath;      // file zips being written
  std::size_t maxMemory = 0;
  std::size_t added = 0;
  std::string bytes;               // memory zips: the result, or the read source's bytes
  bool finished = false;
  std::uint64_t sourceSize = 0;    // read zips: the archive's size, for the unpack cap
};

namespace {

// An archive without entries: only the end-of-central-directory record.
const char kEmptyZip[22] = {'P', 'K', 5, 6};

// The most an item may unpack to without a caller's limit.
std::uint64_t UnpackLimit(std::uint64_t zipSize) { return zipSize * 200 + (1u << 20); }

// libzip reads a source only when the archive is closed, long after the caller's view may have
// died, hence the copy. It must come from malloc because the last argument, 1, makes libzip
// release it with free. One byte is allocated for empty data, since malloc(0) may return null and
// would look like a failure.
zip_source_t* CopySource(zip_t* z, std::string_view data) {
  void* copy = std::malloc(data.empty() ? 1 : data.size());
  if (!copy) return nullptr;
  if (!data.empty()) std::memcpy(copy, data.data(), data.size());
  zip_source_t* s = zip_source_buffer(z, copy, data.size(), 1);
  if (!s) std::free(copy);
  return s;
}

// Closes the archive of a memory zip and keeps its bytes.
ZRESULT FinishMemory(HZIP z) {
  if (z->finished) return ZR_OK;
  // Set before the work so that CloseZipZ after ZipGetMemory does not close the archive a second
  // time.
  z->finished = true;
  if (zip_get_num_entries(z->archive, 0) == 0) {
    // libzip writes nothing for an empty archive.
    zip_discard(z->archive);
    z->archive = nullptr;
    z->bytes.assign(kEmptyZip, sizeof kEmptyZip);
    return ZR_OK;
  }
  // A failed zip_close leaves the archive open, so it still has to be discarded; a successful one
  // has freed it already.
  if (zip_close(z->archive) != 0) {
    zip_discard(z->archive);
    z->archive = nullptr;
    return ZR_WRITE;
  }
  z->archive = nullptr;
  zip_stat_t st;
  // The buffer source outlives the archive thanks to the extra reference taken in CreateZipZ, so
  // the finished zip can be read back from it.
  if (zip_source_stat(z->memory, &st) != 0 || zip_source_open(z->memory) != 0) return ZR_WRITE;
  z->bytes.resize(static_cast<std::size_t>(st.size));
  zip_int64_t n = z->bytes.empty() ? 0 : zip_source_read(z->memory, z->bytes.data(), st.size);
  zip_source_close(z->memory);
  if (n < 0 || static_cast<zip_uint64_t>(n) != st.size) return ZR_WRITE;
  return ZR_OK;
}

}  // namespace

HZIP CreateZipZ(const std::string& path) {
  auto z = std::make_unique<HZIP__>();
  z->writing = true;
  z->path = path;
  // Everything is written under the ".part" name; a file already at `path` stays untouched until
  // the rename in CloseZipZ.
  z->tempPath = path + ".part";
  int err = 0;
  z->archive = zip_open(z->tempPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  return z->archive ? z.release() : nullptr;
}

HZIP CreateZipZ(std::size_t maxMemory) {
  auto z = std::make_unique<HZIP__>();
  z->writing = true;
  z->maxMemory = maxMemory;
  zip_error_t error;
  zip_error_init(&error);
  z->memory = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (!z->memory) return nullptr;
  // Closing or discarding the archive drops one reference to the source. This second one keeps the
  // buffer alive for FinishMemory and is given back in CloseZipZ.
  zip_source_keep(z->memory);
  z->archive = zip_open_from_source(z->memory, ZIP_TRUNCATE, &error);
  zip_error_fini(&error);
  if (!z->archive) {
    zip_source_free(z->memory);
    return nullptr;
  }
  return z.release();
}

ZRESULT ZipAdd(HZIP z, std::string_view entryName, std::string_view data) {
  if (!z || !z->writing || !z->archive || entryName.empty()) return ZR_ARGS;
  // The limit counts bytes before packing, and 0 turns it off. With a limit of 100 and 60 bytes
  // added, 50 more make 110 and are refused, while `added` stays at 60 so a smaller item can still
  // go in.
  if (z->maxMemory && z->added + data.size() > z->maxMemory) return ZR_MEMSIZE;
  zip_source_t* s = CopySource(z->archive, data);
  if (!s) return ZR_WRITE;
  // A string_view need not end in a zero byte, which libzip's C interface requires.
  std::string name(entryName);
  // An entry of the same name is replaced. libzip owns the source only once this call succeeds; on
  // failure it is still ours to free.
  if (zip_file_add(z->archive, name.c_str(), s, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
    zip_source_free(s);
    return ZR_WRITE;
  }
  z->added += data.size();
  return ZR_OK;
}

ZRESULT ZipAddFile(HZIP z, std::string_view entryName, const std::string& sourcePath) {
  std::ifstream in(sourcePath, std::ios::binary);
  if (!in) return ZR_NOFILE;
  // The whole file is held in memory, and ZipAdd then makes its own copy.
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return ZR_NOFILE;
  return ZipAdd(z, entryName, data);
}

ZRESULT ZipGetMemory(HZIP z, std::string& bytes) {
  if (!z || !z->memory || !z->writing) return ZR_ARGS;
  ZRESULT r = FinishMemory(z);
  if (r == ZR_OK) bytes = z->bytes;
  return r;
}

ZRESULT CloseZipZ(HZIP z) {
  if (!z) return ZR_ARGS;
  std::unique_ptr<HZIP__> owned(z);
  ZRESULT r = ZR_OK;
  if (z->memory) {
    r = FinishMemory(z);
    zip_source_free(z->memory);
    return r;
  }
  // The added data is packed and written here, so a full disk shows up at this point and not in
  // ZipAdd.
  if (zip_close(z->archive) != 0) {
    zip_discard(z->archive);
    std::remove(z->tempPath.c_str());
    return ZR_WRITE;
  }
  // An empty zip leaves no file behind with libzip: write the empty archive ourselves.
  if (!std::filesystem::exists(z->tempPath)) {
    std::ofstream out(z->tempPath, std::ios::binary);
    out.write(kEmptyZip, sizeof kEmptyZip);
    if (!out) return ZR_WRITE;
  }
  // Renaming comes last, so `path` never names a half-written zip.
  if (std::rename(z->tempPath.c_str(), z->path.c_str()) != 0) {
    std::remove(z->tempPath.c_str());
    return ZR_WRITE;
  }
  return r;
}

HZIP OpenZipU(const std::string& path) {
  auto z = std::make_unique<HZIP__>();
  int err = 0;
  z->archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
  // minizip's ZIP64 entries (libxlsxwriter, large workbooks) need version
  // 4.5 in their local headers and 2.0 in the central directory, which
  // libzip's consistency check refuses. Their sizes and CRCs are still
  // checked as they are read.
  if (!z->archive && err == ZIP_ER_INCONS) z->archive = zip_open(path.c_str(), ZIP_RDONLY, &err);
  std::error_code ec;
  z->sourceSize = std::filesystem::file_size(path, ec);
  // On error file_size returns the largest value of its type, which would make the unpack limit
  // meaningless. Zero leaves the fixed 1 MB part of the limit.
  if (ec) z->sourceSize = 0;
  return z->archive ? z.release() : nullptr;
}

HZIP OpenZipU(std::string_view bytes, bool) {
  auto z = std::make_unique<HZIP__>();
  // The source below reads straight from this copy without owning it (third argument 0), so
  // `bytes` must not change while the archive is open.
  z->bytes.assign(bytes);
  z->sourceSize = bytes.size();
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* s = zip_source_buffer_create(z->bytes.data(), z->bytes.size(), 0, &error);
  if (s) {
    z->archive = zip_open_from_source(s, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    // As above: ZIP64 entries of minizip.
    if (!z->archive && zip_error_code_zip(&error) == ZIP_ER_INCONS) {
      zip_error_fini(&error);
      zip_error_init(&error);
      z->archive = zip_open_from_source(s, ZIP_RDONLY, &error);
    }
    // A failed open leaves the source with the caller, which is also why the second attempt could
    // use it again.
    if (!z->archive) zip_source_free(s);
  }
  zip_error_fini(&error);
  return z->archive ? z.release() : nullptr;
}

// Write handles are refused. Valid indexes run from 0 to count - 1; -1 asks for the count and
// resets the other fields of `entry`.
ZRESULT GetZipItemW(HZIP z, int index, ZIPENTRY& entry) {
  if (!z || z->writing || !z->archive) return ZR_ARGS;
  zip_int64_t count = zip_get_num_entries(z->archive, 0);
  if (index == -1) {
    entry = ZIPENTRY();
    entry.index = static_cast<int>(count);
    return ZR_OK;
  }
  if (index < 0 || index >= count) return ZR_NOTFOUND;
  zip_stat_t st;
  if (zip_stat_index(z->archive, static_cast<zip_uint64_t>(index), 0, &st) != 0) return ZR_CORRUPT;
  entry.index = index;
  entry.name = st.name ? st.name : "";
  entry.unc_size = st.size;
  entry.crc = st.crc;
  return ZR_OK;
}

ZRESULT FindZipItemW(HZIP z, std::string_view name, ZIPENTRY& entry) {
  if (!z || z->writing || !z->archive) return ZR_ARGS;
  zip_int64_t i = zip_name_locate(z->archive, std::string(name).c_str(), 0);
  if (i < 0) return ZR_NOTFOUND;
  return GetZipItemW(z, static_cast<int>(i), entry);
}

// `data` is assigned only on ZR_OK and ZR_MORE. Without `maxBytes` the cap follows the zip's size:
// 1,000 bytes allow 200,000 + 1,048,576 = 1,248,576.
ZRESULT UnzipItem(HZIP z, int index, std::string& data, std::size_t maxBytes) {
  ZIPENTRY e;
  ZRESULT r = GetZipItemW(z, index, e);
  if (r != ZR_OK) return r;
  zip_file_t* f = zip_fopen_index(z->archive, static_cast<zip_uint64_t>(index), 0);
  if (!f) return ZR_CORRUPT;
  // The declared size is only a claim: read in chunks and stop at the cap.
  std::uint64_t cap = maxBytes ? maxBytes : UnpackLimit(z->sourceSize);
  std::string out;
  // Reserves 1 MB at most, so a false declared size cannot force a huge allocation.
  out.reserve(static_cast<std::size_t>(std::min<std::uint64_t>({e.unc_size, cap, 1u << 20})));
  char buf[1 << 15];
  bool more = false;
  for (;;) {
    zip_int64_t k = zip_fread(f, buf, sizeof buf);
    if (k < 0) {
      zip_fclose(f);
      return ZR_CORRUPT;
    }
    if (k == 0) break;
    // `out` never grows past `cap`, so this cannot wrap. With a cap of 40,000 and 32,768 bytes
    // held, a full second chunk adds 7,232 and sets `more`. An item of exactly `cap` bytes ends
    // with k == 0 and is not cut.
    std::uint64_t room = cap - out.size();
    if (static_cast<std::uint64_t>(k) > room) {
      out.append(buf, static_cast<std::size_t>(room));
      more = true;
      break;
    }
    out.append(buf, static_cast<std::size_t>(k));
  }
  zip_fclose(f);
  if (more) {
    // Past the caller's limit: its first bytes. Past the general cap: refused.
    if (!maxBytes) return ZR_TOOLARGE;
    data = std::move(out);
    return ZR_MORE;
  }
  if (out.size() != e.unc_size) return ZR_CORRUPT;
  data = std::move(out);
  return ZR_OK;
}

struct HZIPITEM__ {
  zip_file_t* file = nullptr;
  std::uint64_t declared = 0, read = 0;
};

HZIPITEM OpenZipItem(HZIP z, int index) {
  ZIPENTRY e;
  if (GetZipItemW(z, index, e) != ZR_OK) return nullptr;
  zip_file_t* f = zip_fopen_index(z->archive, static_cast<zip_uint64_t>(index), 0);
  if (!f) return nullptr;
  // The item reads through the archive of `z`, so `z` has to stay open while it is read.
  auto item = new HZIPITEM__;
  item->file = f;
  item->declared = e.unc_size;
  return item;
}

// An end after 6 of 10 declared bytes gives -1, not 0, so a caller that stops at 0 knows the item
// is complete. A call with size 0 also returns 0 but says nothing about the end. After an overrun
// the buffer has already been written to.
long long ReadZipItem(HZIPITEM item, char* buffer, std::size_t size) {
  if (!item || !item->file) return -1;
  const zip_int64_t k = zip_fread(item->file, buffer, size);
  if (k < 0) return -1;
  item->read += static_cast<std::uint64_t>(k);
  // The declared size is only a claim: bytes past it, or an end short of it, are damage.
  if (item->read > item->declared || (k == 0 && size > 0 && item->read != item->declared)) return -1;
  return k;
}

void CloseZipItem(HZIPITEM item) {
  if (!item) return;
  if (item->file) zip_fclose(item->file);
  delete item;
}

ZRESULT UnzipItemToFolder(HZIP z, int index, const std::string& folder) {
  ZIPENTRY e;
  ZRESULT r = GetZipItemW(z, index, e);
  if (r != ZR_OK) return r;
  std::filesystem::path rel(e.name);
  if (e.name.empty() || rel.is_absolute()) return ZR_ARGS;
  // Whole path parts are compared, so "a/../b" is refused while "a..b" passes. This happens before
  // anything is unpacked or created.
  for (const auto& part : rel)
    if (part == "..") return ZR_ARGS;
  std::string data;
  if ((r = UnzipItem(z, index, data)) != ZR_OK) return r;
  std::filesystem::path target = std::filesystem::path(folder) / rel;
  std::error_code ec;
  // The error code is not looked at: if the folder is missing, opening the stream below fails and
  // gives ZR_WRITE.
  std::filesystem::create_directories(target.parent_path(), ec);
  std::string tmp = target.string() + ".part";
  {
    // The inner block closes the file before it is renamed.
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    if (!out) return ZR_WRITE;
  }
  return std::rename(tmp.c_str(), target.c_str()) == 0 ? ZR_OK : ZR_WRITE;
}

ZRESULT CloseZipU(HZIP z) {
  if (!z) return ZR_ARGS;
  // `owned` deletes the handle after the discard, so a buffer in `bytes` outlives the archive
  // reading from it.
  std::unique_ptr<HZIP__> owned(z);
  if (z->archive) zip_discard(z->archive);
  return ZR_OK;
}

std::string FormatZipMessage(ZRESULT code) {
  switch (code) {
    case ZR_OK: return "success";
    case ZR_NOFILE: return "the file cannot be opened or created";
    case ZR_NOTFOUND: return "no such item in the zip";
    case ZR_WRITE: return "the zip cannot be written";
    case ZR_CORRUPT: return "the zip is damaged";
    case ZR_ARGS: return "bad arguments";
    case ZR_MORE: return "the item is longer than the buffer";
    case ZR_MEMSIZE: return "the zip is larger than its memory";
    case ZR_TOOLARGE: return "the item unpacks to more than its zip can hold";
    // The number is printed in decimal, while the header lists the codes in hexadecimal: 0x900
    // would read "zip error 2304".
    default: return "zip error " + std::to_string(code);
  }
}
