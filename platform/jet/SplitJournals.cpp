// The file layer of SQLite's savepoint and statement journals.
#include "platform/jet/Internal.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

namespace platform::jet {

// Savepoint and statement journals. A journal stays in memory up to 1 MB
// (SQLite's default is 64 KB): an interview written inside a caller's
// transaction journals the original of every page it touches (over 100 KB),
// and a journal spilled to a temporary file costs a write a page. Past the
// threshold SQLite writes what it holds in one piece of that size, which its
// unix file layer cannot take (it writes at most 128 KB at once: the spill
// failed as "disk full" and the whole transaction was rolled back), so those
// journals' files take their writes and reads through here, in pieces.
namespace {

sqlite3_vfs* g_unixFiles = nullptr;
sqlite3_vfs g_journalsInPieces;
constexpr int kPiece = 64 * 1024;

// Our methods, then the unix layer's file.
struct PiecewiseFile {
  sqlite3_file head;
};

sqlite3_file* Inner(sqlite3_file* f) {
  return reinterpret_cast<sqlite3_file*>(reinterpret_cast<PiecewiseFile*>(f) + 1);
}

int PieceClose(sqlite3_file* f) { return Inner(f)->pMethods->xClose(Inner(f)); }

int PieceRead(sqlite3_file* f, void* buf, int amount, sqlite3_int64 offset) {
  auto* at = static_cast<char*>(buf);
  int result = SQLITE_OK;
  while (amount > 0) {
    const int n = std::min(amount, kPiece);
    const int rc = Inner(f)->pMethods->xRead(Inner(f), at, n, offset);
    if (rc == SQLITE_IOERR_SHORT_READ)
      result = rc;  // the rest of the piece is zeroed
    else if (rc != SQLITE_OK)
      return rc;
    at += n;
    offset += n;
    amount -= n;
  }
  return result;
}

int PieceWrite(sqlite3_file* f, const void* buf, int amount, sqlite3_int64 offset) {
  const auto* at = static_cast<const char*>(buf);
  while (amount > 0) {
    const int n = std::min(amount, kPiece);
    if (const int rc = Inner(f)->pMethods->xWrite(Inner(f), at, n, offset); rc != SQLITE_OK)
      return rc;
    at += n;
    offset += n;
    amount -= n;
  }
  return SQLITE_OK;
}

// Version 1: a journal is never shared nor mapped.
const sqlite3_io_methods kPiecewiseMethods = {
    1,
    PieceClose,
    PieceRead,
    PieceWrite,
    [](sqlite3_file* f, sqlite3_int64 size) {
      return Inner(f)->pMethods->xTruncate(Inner(f), size);
    },
    [](sqlite3_file* f, int flags) { return Inner(f)->pMethods->xSync(Inner(f), flags); },
    [](sqlite3_file* f, sqlite3_int64* size) {
      return Inner(f)->pMethods->xFileSize(Inner(f), size);
    },
    [](sqlite3_file* f, int lock) { return Inner(f)->pMethods->xLock(Inner(f), lock); },
    [](sqlite3_file* f, int lock) { return Inner(f)->pMethods->xUnlock(Inner(f), lock); },
    [](sqlite3_file* f, int* out) { return Inner(f)->pMethods->xCheckReservedLock(Inner(f), out); },
    [](sqlite3_file* f, int op, void* arg) {
      return Inner(f)->pMethods->xFileControl(Inner(f), op, arg);
    },
    [](sqlite3_file* f) { return Inner(f)->pMethods->xSectorSize(Inner(f)); },
    [](sqlite3_file* f) { return Inner(f)->pMethods->xDeviceCharacteristics(Inner(f)); },
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr};

// Every other file is the unix layer's own, opened in place.
int OpenFile(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  if (!(flags & SQLITE_OPEN_SUBJOURNAL))
    return g_unixFiles->xOpen(g_unixFiles, name, f, flags, outFlags);
  f->pMethods = nullptr;
  sqlite3_file* inner = Inner(f);
  const int rc = g_unixFiles->xOpen(g_unixFiles, name, inner, flags, outFlags);
  if (rc != SQLITE_OK) {
    if (inner->pMethods) inner->pMethods->xClose(inner);
    return rc;
  }
  f->pMethods = &kPiecewiseMethods;
  return SQLITE_OK;
}

}  // namespace

void UseJournalsInPieces() {
  g_unixFiles = sqlite3_vfs_find(nullptr);
  if (!g_unixFiles || g_unixFiles->iVersion < 1) return;
  g_journalsInPieces = *g_unixFiles;
  g_journalsInPieces.pNext = nullptr;
  g_journalsInPieces.zName = "nuv-unix";
  g_journalsInPieces.szOsFile = static_cast<int>(sizeof(PiecewiseFile)) + g_unixFiles->szOsFile;
  g_journalsInPieces.xOpen = OpenFile;
  // The rest is the unix layer's, called with its own vfs.
  g_journalsInPieces.xDelete = [](sqlite3_vfs*, const char* name, int sync) {
    return g_unixFiles->xDelete(g_unixFiles, name, sync);
  };
  g_journalsInPieces.xAccess = [](sqlite3_vfs*, const char* name, int flags, int* out) {
    return g_unixFiles->xAccess(g_unixFiles, name, flags, out);
  };
  g_journalsInPieces.xFullPathname = [](sqlite3_vfs*, const char* name, int size, char* out) {
    return g_unixFiles->xFullPathname(g_unixFiles, name, size, out);
  };
  g_journalsInPieces.xDlOpen = [](sqlite3_vfs*, const char* name) {
    return g_unixFiles->xDlOpen(g_unixFiles, name);
  };
  g_journalsInPieces.xDlError = [](sqlite3_vfs*, int size, char* out) {
    g_unixFiles->xDlError(g_unixFiles, size, out);
  };
  g_journalsInPieces.xDlSym = [](sqlite3_vfs*, void* lib, const char* name) {
    return g_unixFiles->xDlSym(g_unixFiles, lib, name);
  };
  g_journalsInPieces.xDlClose = [](sqlite3_vfs*, void* lib) {
    g_unixFiles->xDlClose(g_unixFiles, lib);
  };
  g_journalsInPieces.xRandomness = [](sqlite3_vfs*, int size, char* out) {
    return g_unixFiles->xRandomness(g_unixFiles, size, out);
  };
  g_journalsInPieces.xSleep = [](sqlite3_vfs*, int us) {
    return g_unixFiles->xSleep(g_unixFiles, us);
  };
  g_journalsInPieces.xCurrentTime = [](sqlite3_vfs*, double* out) {
    return g_unixFiles->xCurrentTime(g_unixFiles, out);
  };
  g_journalsInPieces.xGetLastError = [](sqlite3_vfs*, int size, char* out) {
    return g_unixFiles->xGetLastError(g_unixFiles, size, out);
  };
  if (g_unixFiles->iVersion >= 2)
    g_journalsInPieces.xCurrentTimeInt64 = [](sqlite3_vfs*, sqlite3_int64* out) {
      return g_unixFiles->xCurrentTimeInt64(g_unixFiles, out);
    };
  if (g_unixFiles->iVersion >= 3) {
    g_journalsInPieces.xSetSystemCall = [](sqlite3_vfs*, const char* name,
                                           sqlite3_syscall_ptr call) {
      return g_unixFiles->xSetSystemCall(g_unixFiles, name, call);
    };
    g_journalsInPieces.xGetSystemCall = [](sqlite3_vfs*, const char* name) {
      return g_unixFiles->xGetSystemCall(g_unixFiles, name);
    };
    g_journalsInPieces.xNextSystemCall = [](sqlite3_vfs*, const char* name) {
      return g_unixFiles->xNextSystemCall(g_unixFiles, name);
    };
  }
  sqlite3_vfs_register(&g_journalsInPieces, 1);
}

}  // namespace platform::jet
