// CLigne: a table line (a response, the total line, a calculation) with its
// code, caption and style flags; CCalcul: a calculation entry of a table
// definition; CIdName: a code and a name, as the lists of stored objects give them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "nuvcmn/Objet.h"

namespace zizuzoz {

class CModaliteAna;

class CLigne : public CObjet {
  NUV_DECLARE_SERIAL(CLigne)

 public:
  CLigne() = default;
  explicit CLigne(std::string caption) : m_caption(std::move(caption)) {}
  explicit CLigne(const CModaliteAna& response);
  CLigne(const CLigne&) = default;
  CLigne& operator=(const CLigne&) = default;
  ~CLigne() override = default;
  // Slot 5's integer query: 0 for every line.
  virtual std::int32_t GetKindQuery() const { return 0; }

  std::int32_t m_code = 0;
  std::string m_caption;
  std::int32_t m_selected = 1;
  std::int32_t m_bold = 0;
  std::int32_t m_italic = 0;
  std::int32_t m_underline = 0;
  std::int32_t m_shaded = 0;
  std::uint8_t m_useAltFont = 0;
  std::uint8_t m_fromResponse = 0;
};

class CCalcul : public CLigne {
  NUV_DECLARE_SERIAL(CCalcul)

 public:
  CCalcul() = default;
  CCalcul(const CCalcul&) = default;
  CCalcul& operator=(const CCalcul&) = default;
  // A calculation standing for a response item of a list.
  explicit CCalcul(const CModaliteAna& response) : CLigne(response) {}
  // Code, caption, selected and the four styles; the two bytes are not stored.
  void Serialize(CArchiveVersion& ar) override;
  CCalcul(std::string caption, std::int32_t code, bool selected) : CLigne(std::move(caption)) {
    m_code = code;
    m_selected = selected ? 1 : 0;
  }
};

struct CIdName {
  CIdName(std::int32_t code, std::string name) : m_code(code), m_name(std::move(name)) {}
  std::int32_t m_code;
  std::string m_name;
};

// Empties the target and appends a line built from each response.
void MakeLines(std::vector<std::unique_ptr<CLigne>>& target, const std::vector<std::unique_ptr<CModaliteAna>>& responses);

}  // namespace zizuzoz
