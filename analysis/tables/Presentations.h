// How results are lettered and laid out: the font of an analysis output
// (CPoliceAna), the presentation of a result table (CPresentationTableau), of
// a chart (CPresentationGraphique with its ten CPresGraphSerie) and of a
// factorial map (CPresentationMapping with two CPresentationMappingLigne).
// New presentations take the user's saved defaults (PresentationDefaults.h).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "nuvcmn/Objet.h"

class CArchiveVersion;
class wxDC;
class wxFont;
class wxRect;

namespace zizuzoz {

class CPoliceAna : public CObjet {
  NUV_DECLARE_SERIAL(CPoliceAna)

 public:
  CPoliceAna() = default;
  CPoliceAna(const CPoliceAna&) = default;
  CPoliceAna& operator=(const CPoliceAna&) = default;
  // Faces compare byte for byte, sizes exactly.
  bool operator==(const CPoliceAna& other) const;
  bool operator!=(const CPoliceAna& other) const { return !(*this == other); }
  void Serialize(CArchiveVersion& ar) override;
  // The height to create the font with on a context of `pixelsPerInch`
  // vertical pixels per inch (0 for no such context: 1.25 pixels a point),
  // negative as a character height, truncated toward zero.
  int GetFontHeight(int pixelsPerInch) const;
  // A new toolkit font for drawing on `dc` (null for none), the caller's to
  // keep; made by the table window library, which draws with it.
  std::unique_ptr<wxFont> CreateFont(const wxDC* dc) const;
  // "aAbBcCdD 0123456789" in this font, 5 pixels from the left of `rect` and
  // centred vertically, over silver when shaded; made by the table window library.
  void DrawSample(wxDC& dc, const wxRect& rect) const;

  std::string m_face = "Times New Roman";
  double m_size = 10.0;
  std::int32_t m_bold = 0;
  std::int32_t m_italic = 0;
  std::int32_t m_underline = 0;
  std::int32_t m_shaded = 0;
  std::uint32_t m_colour = 0;  // 0x00BBGGRR
};

class CLigne;

// Sets the line's styles on the font; a line with the alternative-font flag
// starts from the alternative font, keeping the styles the font had. A null
// line leaves the font alone.
void ApplyLineStyle(const CLigne* line, CPoliceAna& font, const CPoliceAna& alternative);

class CPresentationTableau : public CObjet {
  NUV_DECLARE_SERIAL(CPresentationTableau)

 public:
  // The saved defaults.
  CPresentationTableau();
  // Constructor values only, without the saved defaults (the readers' start).
  struct NoDefaults {};
  explicit CPresentationTableau(NoDefaults) {}
  CPresentationTableau(const CPresentationTableau&) = default;
  CPresentationTableau& operator=(const CPresentationTableau&) = default;
  // Version 405 and above carries showLevel.
  void Serialize(CArchiveVersion& ar) override;

  CPoliceAna m_questionFont, m_lineFont, m_columnFont, m_cellFont;
  std::int16_t m_thinBorderSize = 1, m_thinBorderType = 3;
  std::int16_t m_normalBorderSize = 1, m_normalBorderType = 1;
  std::int16_t m_thickBorderSize = 2, m_thickBorderType = 1;
  std::int16_t m_orientation = 0;
  std::int16_t m_pageType = 0;
  std::int16_t m_countDigits = 0;
  std::int16_t m_percentDigits = 2;
  std::int16_t m_realDigits = 2;
  std::int32_t m_reserved1 = 0, m_reserved2 = 0, m_reserved3 = 0;
  std::int32_t m_showPercentSign = 1;
  std::int32_t m_titleAbove = 0;
  std::int32_t m_showBase = 1;
  std::int32_t m_showSubPopulation = 0;
  std::int32_t m_showWeighting = 0;
  std::int32_t m_showLevel = 0;
};

class CPresGraphSerie : public CObjet {
  NUV_DECLARE_SERIAL(CPresGraphSerie)

 public:
  CPresGraphSerie() = default;
  CPresGraphSerie(const CPresGraphSerie&) = default;
  CPresGraphSerie& operator=(const CPresGraphSerie&) = default;
  // The nine words of the chart library's data-style record, in field order.
  void GetStyleRecord(std::int32_t record[9]) const;
  void Serialize(CArchiveVersion& ar) override;

  std::int32_t m_linePattern = 2;
  std::int32_t m_fillPattern = 2;
  std::int32_t m_fillColour = 0;
  std::int32_t m_lineWidth = 2;
  std::int32_t m_symbol = 2;
  std::int32_t m_symbolColour = 0;
  std::int32_t m_symbolSize = 3;
  std::int32_t m_styleReserved1 = 0;
  std::int32_t m_styleReserved2 = 0;
};

class CPresentationGraphique : public CObjet {
  NUV_DECLARE_SERIAL(CPresentationGraphique)

 public:
  static constexpr int kSeriesCount = 10;
  CPresentationGraphique();
  struct NoDefaults {};
  explicit CPresentationGraphique(NoDefaults) {}
  CPresentationGraphique(const CPresentationGraphique&) = default;
  CPresentationGraphique& operator=(const CPresentationGraphique&) = default;
  // 276 bytes. A stream announcing more than ten series has the rest read and
  // dropped; a negative count is an archive error.
  void Serialize(CArchiveVersion& ar) override;

  // Areas 1 (title) to 5 (background); no range check, as the callers expect.
  std::int32_t GetAreaVisible(int area) const { return m_areaVisible[Slot(area)]; }
  void SetAreaVisible(int area, std::int32_t v) { m_areaVisible[Slot(area)] = v; }
  std::uint32_t GetAreaBackColour(int area) const { return m_areaBackColour[Slot(area)]; }
  void SetAreaBackColour(int area, std::uint32_t v) { m_areaBackColour[Slot(area)] = v; }
  std::uint32_t GetAreaForeColour(int area) const { return m_areaForeColour[Slot(area)]; }
  void SetAreaForeColour(int area, std::uint32_t v) { m_areaForeColour[Slot(area)] = v; }
  std::int16_t GetAreaBorder(int area) const { return m_areaBorder[Slot(area)]; }
  void SetAreaBorder(int area, std::int16_t v) { m_areaBorder[Slot(area)] = v; }

  std::int16_t m_chartType = 0;
  std::array<std::int32_t, 5> m_areaVisible{};
  std::array<std::uint32_t, 5> m_areaBackColour{};
  std::array<std::uint32_t, 5> m_areaForeColour{};
  std::array<std::int16_t, 5> m_areaBorder{};
  std::array<CPresGraphSerie, kSeriesCount> m_series;

 private:
  // Area k is element k - 1; other numbers are clamped into the arrays.
  static std::size_t Slot(int area) {
    return static_cast<std::size_t>(area < 1 ? 0 : area > 5 ? 4 : area - 1);
  }
};

class CPresentationMappingLigne : public CObjet {
  NUV_DECLARE_SERIAL(CPresentationMappingLigne)

 public:
  CPresentationMappingLigne() = default;
  CPresentationMappingLigne(const CPresentationMappingLigne&) = default;
  CPresentationMappingLigne& operator=(const CPresentationMappingLigne&) = default;
  // Draws the symbol at (x, y) in `colour` and `size`, then the label when it
  // is visible; made by the map window library, which draws with it.
  void DrawPoint(wxDC& dc, int x, int y, const std::string& label, std::uint32_t colour, std::int32_t size) const;

  CPoliceAna m_labelFont;
  std::int32_t m_symbol = 1;
  std::int32_t m_symbolSize = 4;
  std::uint32_t m_symbolColour = 0;
  std::int32_t m_labelVisible = 1;
};

class CPresentationMapping : public CObjet {
  NUV_DECLARE_SERIAL(CPresentationMapping)

 public:
  CPresentationMapping();
  CPresentationMapping(const CPresentationMapping&) = default;
  CPresentationMapping& operator=(const CPresentationMapping&) = default;

  CPoliceAna m_coordinatesFont;
  CPresentationMappingLigne m_linePoints;
  CPresentationMappingLigne m_columnPoints;
  std::int32_t m_showFrame = 1;
  std::int32_t m_showAxes = 1;
  std::int32_t m_showCoordinates = 1;
  std::int32_t m_showGrid = 0;
  std::uint32_t m_backgroundColour = 0xFFFFFF;
  std::uint32_t m_foregroundColour = 0;
};

}  // namespace zizuzoz
