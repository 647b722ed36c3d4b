/*
 * Resets a compiled script to empty and finds an assert's token, null for an index out of range.
 */
#include "nuvcmn/script/PrecompiledScript.h"

void CPrecompiledScript::Clean() { *this = CPrecompiledScript(); }

const CToken* CPrecompiledScript::GetAssertToken(int assertIndex) const {
  if (assertIndex < 0 || assertIndex >= static_cast<int>(m_asserts.size())) return nullptr;
  return &m_tokens[static_cast<std::size_t>(m_asserts[static_cast<std::size_t>(assertIndex)])];
}
