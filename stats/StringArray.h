// Stx32's growable string arrays: a 100-byte descriptor kept by the caller
// (embedded in its own records) over an index block and up to 20 text
// blocks of movable global memory. Texts are 8-bit (the caller converts to
// and from Windows-1252), each ended by a zero byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/memory/GlobalMemory.h"

namespace stx {

using platform::memory::HGLOBAL;

inline constexpr int kMaxBlocs = 20;
inline constexpr std::size_t kTailleBloc0 = 32000;
inline constexpr std::size_t kTailleBloc = 64000;

// The descriptor, field for field as the callers lay it out.
struct TableauChaines {
  std::int32_t NbChaines;
  std::uint16_t PosLibre;
  std::int16_t NumBloc;
  std::uint32_t Reserve;
  HGLOBAL hIndex;
  std::int32_t NbMaxChaines;
  HGLOBAL hBlocs[kMaxBlocs];
};
static_assert(sizeof(TableauChaines) == 100, "the descriptor is 100 bytes");
static_assert(offsetof(TableauChaines, hIndex) == 12 && offsetof(TableauChaines, hBlocs) == 20);

// The message shown when an array cannot take a string.
inline constexpr const char* kMessageMemoire = "Problème de mémoire...";
inline constexpr const char* kTitreMemoire = "Erreur grave";

// Empty and ready: index of 16 entries, text block 0 of 32000 bytes.
void STRInitialiserTableau(TableauChaines* t);
// Frees the index and text blocks 0 to NumBloc; count and capacity become 0.
void STRLibererTableau(TableauChaines* t);
// Appends a string (its bytes up to the first zero byte are kept, its whole
// length is reserved). A string of 64000 bytes or more, a 21st text block or
// a failed allocation show the memory message and add nothing: false.
bool STRAjouterChaine(TableauChaines* t, std::string_view bytes);
// The same for a zero-terminated text (nullptr counts as empty).
bool STRAjouterTexte(TableauChaines* t, const char* text);
// String i (from 0) up to its zero byte; empty at or past the count.
std::string STRRenvoyerChaine(const TableauChaines* t, std::int32_t i);
// Makes string i read empty (its space is kept); nothing past the count.
void STRViderChaine(TableauChaines* t, std::int32_t i);
// Copies the descriptor (both then share the blocks).
TableauChaines* STRDonnerTableauAdr(TableauChaines* destination, const TableauChaines* source);
// Copies string i with its zero byte into `buffer` of `size` bytes, never
// writing past it: a string that does not fit is cut to size - 1 bytes and
// ended there (false). An index at or past the count, or a size of 0,
// leaves the buffer untouched (false).
bool STRCopierChaine(const TableauChaines* t, std::int32_t i, char* buffer, std::size_t size);

}  // namespace stx
