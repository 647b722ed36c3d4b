/*
 * Stores many strings in a few large movable blocks, with an index giving the block and offset of
 * each one. Adding writes at the free position of the last block and opens a new block when the
 * string does not fit; reading goes through the index to the block. Blocks are locked just for the
 * length of a call, and the caller's descriptor holds all the state, so it must be initialised
 * before use and freed once.
 */
#include "stats/StringArray.h"

#include <algorithm>
#include <cstring>

#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"

namespace stx {

using namespace platform::memory;

namespace {

// One element of the index block: bloc is a position in hBlocs, offset a byte position inside that
// text block.
struct IndexEntry {
  std::int32_t bloc;
  std::uint32_t offset;
};
static_assert(sizeof(IndexEntry) == 8);

std::size_t TailleBloc(int numBloc) { return numBloc == 0 ? kTailleBloc0 : kTailleBloc; }

// Returns false so that a failing step can show the message and leave in one statement.
bool Refuser() {
  platform::ui::Prompter().MessageBox(kMessageMemoire, kTitreMemoire, MB_OK | MB_ICONSTOP);
  return false;
}

// Locks the index for the entry of string i; nullptr when it names nothing.
bool LireEntree(const TableauChaines* t, std::int32_t i, IndexEntry& out) {
  if (i < 0 || i >= t->NbChaines) return false;
  auto* index = static_cast<IndexEntry*>(GlobalLock(t->hIndex));
  if (!index) return false;
  out = index[i];
  GlobalUnlock(t->hIndex);
  // The entry comes from memory, so its block number is checked before callers use it on hBlocs.
  return out.bloc >= 0 && out.bloc < kMaxBlocs;
}

}  // namespace

// Overwrites the handles without freeing them, so a descriptor in use has to go through
// STRLibererTableau first.
void STRInitialiserTableau(TableauChaines* t) {
  t->NbMaxChaines = 16;
  t->hIndex = GlobalAlloc(GHND, 16 * sizeof(IndexEntry));
  t->hBlocs[0] = GlobalAlloc(GHND, kTailleBloc0);
  t->NumBloc = 0;
  t->NbChaines = 0;
  t->PosLibre = 0;
}

void STRLibererTableau(TableauChaines* t) {
  GlobalFree(t->hIndex);
  for (int b = 0; b <= t->NumBloc && b < kMaxBlocs; ++b) GlobalFree(t->hBlocs[b]);
  t->NbChaines = 0;
  t->NbMaxChaines = 0;
}

bool STRAjouterChaine(TableauChaines* t, std::string_view bytes) {
  const std::size_t n = bytes.size();
  // A string that no block could hold, a 21st block and failed allocations
  // are refused whole: the array stays as it was.
  if (n + 1 >= kTailleBloc) return Refuser();
  if (t->NbChaines >= t->NbMaxChaines) {
    // Keeps the doubling in range: the largest new capacity, 0x1FFFFFFE entries of 8 bytes, still
    // fits 32 bits.
    if (t->NbMaxChaines > 0x0FFFFFFF) return Refuser();
    const std::int32_t capacity = t->NbMaxChaines > 0 ? t->NbMaxChaines * 2 : 16;
    if (!GlobalReAlloc(t->hIndex, std::size_t(capacity) * sizeof(IndexEntry), GHND)) return Refuser();
    t->NbMaxChaines = capacity;
  }
  // At PosLibre 31990 in block 0, 8 bytes still fit but 9 open a new block, since 31990 + 9 + 1
  // reaches 32000. What was left of the old block stays unused. The strict limit also keeps
  // PosLibre within its 16 bits.
  if (t->PosLibre + n + 1 >= TailleBloc(t->NumBloc)) {
    if (t->NumBloc + 1 >= kMaxBlocs) return Refuser();
    HGLOBAL bloc = GlobalAlloc(GHND, kTailleBloc);
    if (!bloc) return Refuser();
    t->hBlocs[++t->NumBloc] = bloc;
    t->PosLibre = 0;
  }
  auto* index = static_cast<IndexEntry*>(GlobalLock(t->hIndex));
  auto* bloc = static_cast<char*>(GlobalLock(t->hBlocs[t->NumBloc]));
  if (!index || !bloc) {
    if (index) GlobalUnlock(t->hIndex);
    if (bloc) GlobalUnlock(t->hBlocs[t->NumBloc]);
    return Refuser();
  }
  index[t->NbChaines] = {t->NumBloc, t->PosLibre};
  // The bytes up to a zero byte are copied, the whole length is reserved.
  const std::size_t copied = std::min(n, bytes.find('\0'));
  if (copied > 0) std::memcpy(bloc + t->PosLibre, bytes.data(), copied);
  bloc[t->PosLibre + copied] = '\0';
  GlobalUnlock(t->hBlocs[t->NumBloc]);
  GlobalUnlock(t->hIndex);
  // For the 5 bytes "ab", zero, "cd", two are copied but PosLibre moves on by 6.
  t->PosLibre = static_cast<std::uint16_t>(t->PosLibre + n + 1);
  ++t->NbChaines;
  return true;
}

bool STRAjouterTexte(TableauChaines* t, const char* text) {
  return STRAjouterChaine(t, text ? std::string_view(text) : std::string_view());
}

std::string STRRenvoyerChaine(const TableauChaines* t, std::int32_t i) {
  IndexEntry e;
  if (!LireEntree(t, i, e)) return {};
  const HGLOBAL h = t->hBlocs[e.bloc];
  const auto* bloc = static_cast<const char*>(GlobalLock(h));
  if (!bloc) return {};
  const std::size_t size = GlobalSize(h);
  std::string out;
  if (e.offset < size) out.assign(bloc + e.offset, strnlen(bloc + e.offset, size - e.offset));
  GlobalUnlock(h);
  return out;
}

void STRViderChaine(TableauChaines* t, std::int32_t i) {
  IndexEntry e;
  if (!LireEntree(t, i, e)) return;
  const HGLOBAL h = t->hBlocs[e.bloc];
  auto* bloc = static_cast<char*>(GlobalLock(h));
  if (!bloc) return;
  if (e.offset < GlobalSize(h)) bloc[e.offset] = '\0';
  GlobalUnlock(h);
}

// Counts are copied along with handles: a string added through one descriptor is not counted in
// the other, and freeing one leaves the other with dead handles.
TableauChaines* STRDonnerTableauAdr(TableauChaines* destination, const TableauChaines* source) {
  std::memcpy(destination, source, sizeof(TableauChaines));
  return destination;
}

// "Bonjour" into 4 bytes gives "Bon" and false.
bool STRCopierChaine(const TableauChaines* t, std::int32_t i, char* buffer, std::size_t size) {
  if (size == 0 || i < 0 || i >= t->NbChaines) return false;
  const std::string text = STRRenvoyerChaine(t, i);
  const std::size_t n = std::min(text.size(), size - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return n == text.size();
}

}  // namespace stx
