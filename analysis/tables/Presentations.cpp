/*
 * Gives the presentation objects their starting values, their archive form and a few font rules.
 * The default constructors of the table, chart, map and merge classes fill the object from the
 * user's saved settings, and a later read through Serialize overwrites the streamed fields. Fonts
 * and series are written in place as bare fields in a fixed order, so the storing and loading
 * branches must stay mirror images.
 */
#include "analysis/tables/Presentations.h"

#include "analysis/study/Ligne.h"
#include "analysis/tables/PresentationDefaults.h"
#include "analysis/tables/TypeFusion.h"
#include "nuvcmn/ArchiveVersion.h"

namespace zizuzoz {

NUV_IMPLEMENT_SERIAL(CPoliceAna, CObjet, "CPoliceAna", 1)
NUV_IMPLEMENT_SERIAL(CPresentationTableau, CObjet, "CPresentationTableau", 1)
NUV_IMPLEMENT_SERIAL(CPresGraphSerie, CObjet, "CPresGraphSerie", 1)
NUV_IMPLEMENT_SERIAL(CPresentationGraphique, CObjet, "CPresentationGraphique", 1)
NUV_IMPLEMENT_SERIAL(CPresentationMappingLigne, CObjet, "CPresentationMappingLigne", 1)
NUV_IMPLEMENT_SERIAL(CPresentationMapping, CObjet, "CPresentationMapping", 1)
NUV_IMPLEMENT_SERIAL(CTypeFusion, CObjet, "CTypeFusion", 1)

int CPoliceAna::GetFontHeight(int pixelsPerInch) const {
  // A point is 1/72 inch: size 10 at 96 pixels per inch is 13.33, returned as -13. With
  // pixelsPerInch 0 it is 12.5, returned as -12.
  const double height = pixelsPerInch > 0 ? pixelsPerInch * m_size / 72.0 : m_size * 1.25;
  return -static_cast<int>(height);
}

// Covers the same seven fields as Serialize; a field added to the font belongs in both.
bool CPoliceAna::operator==(const CPoliceAna& o) const {
  return m_face == o.m_face && m_size == o.m_size && m_bold == o.m_bold && m_italic == o.m_italic &&
         m_underline == o.m_underline && m_shaded == o.m_shaded && m_colour == o.m_colour;
}

void CPoliceAna::Serialize(CArchiveVersion& ar) {
  if (ar.IsStoring())
    ar << m_face << m_size << m_bold << m_italic << m_underline << m_shaded << m_colour;
  else
    ar >> m_face >> m_size >> m_bold >> m_italic >> m_underline >> m_shaded >> m_colour;
}

// Styles are switched on here, never off. A bold font, an italic alternative and an underlined
// line with the flag set give bold, italic and underlined in the alternative's face, size and
// colour.
void ApplyLineStyle(const CLigne* line, CPoliceAna& font, const CPoliceAna& alternative) {
  if (!line) return;
  if (line->m_useAltFont) {
    // Built in a copy, because the font's own styles must still be readable while the
    // alternative's values are taken over.
    CPoliceAna base = alternative;
    base.m_bold = base.m_bold || font.m_bold;
    base.m_italic = base.m_italic || font.m_italic;
    base.m_underline = base.m_underline || font.m_underline;
    base.m_shaded = base.m_shaded || font.m_shaded;
    font = base;
  }
  // Applied after the font is chosen, so the line's own styles count with either font.
  if (line->m_bold) font.m_bold = 1;
  if (line->m_italic) font.m_italic = 1;
  if (line->m_underline) font.m_underline = 1;
  if (line->m_shaded) font.m_shaded = 1;
}

// Runs after the member initialisers and replaces most of them; the NoDefaults constructor leaves
// them in place and reads no settings.
CPresentationTableau::CPresentationTableau() { LoadTablePresentationDefaults(*this); }

void CPresentationTableau::Serialize(CArchiveVersion& ar) {
  for (CPoliceAna* f : {&m_questionFont, &m_lineFont, &m_columnFont, &m_cellFont}) f->Serialize(ar);
  // One test serves both directions, so the field is written exactly when it will be read. Reading
  // version 404 leaves m_showLevel as it was.
  const bool withLevel = ar.GetVersion() >= 405;
  if (ar.IsStoring()) {
    ar << m_orientation << m_pageType << m_countDigits << m_percentDigits << m_realDigits;
    ar << m_reserved1 << m_reserved2 << m_reserved3 << m_showPercentSign;
    ar << m_titleAbove << m_showBase << m_showSubPopulation << m_showWeighting;
    if (withLevel) ar << m_showLevel;
    ar << m_thinBorderSize << m_thinBorderType << m_normalBorderSize << m_normalBorderType
       << m_thickBorderSize << m_thickBorderType;
  } else {
    ar >> m_orientation >> m_pageType >> m_countDigits >> m_percentDigits >> m_realDigits;
    ar >> m_reserved1 >> m_reserved2 >> m_reserved3 >> m_showPercentSign;
    ar >> m_titleAbove >> m_showBase >> m_showSubPopulation >> m_showWeighting;
    if (withLevel) ar >> m_showLevel;
    ar >> m_thinBorderSize >> m_thinBorderType >> m_normalBorderSize >> m_normalBorderType >>
        m_thickBorderSize >> m_thickBorderType;
  }
}

// The order differs from the stream order in Serialize: here the fill colour precedes the symbol.
// Line width, symbol size and the reserved words appear in the record but are not streamed.
void CPresGraphSerie::GetStyleRecord(std::int32_t record[9]) const {
  const std::int32_t values[9] = {m_linePattern, m_fillPattern,    m_fillColour,
                                  m_lineWidth,   m_symbol,         m_symbolColour,
                                  m_symbolSize,  m_styleReserved1, m_styleReserved2};
  for (int i = 0; i < 9; ++i) record[i] = values[i];
}

void CPresGraphSerie::Serialize(CArchiveVersion& ar) {
  if (ar.IsStoring())
    ar << m_linePattern << m_fillPattern << m_symbol << m_fillColour << m_symbolColour;
  else
    ar >> m_linePattern >> m_fillPattern >> m_symbol >> m_fillColour >> m_symbolColour;
}

CPresentationGraphique::CPresentationGraphique() { LoadGraphDefaults(*this); }

// The fixed size adds up as 2 bytes for the type, 5 areas of 14, 4 for the count and 10 series of
// 20: 2 + 70 + 4 + 200 = 276.
void CPresentationGraphique::Serialize(CArchiveVersion& ar) {
  if (ar.IsStoring()) {
    ar << m_chartType;
    for (std::size_t k = 0; k < 5; ++k)
      ar << m_areaVisible[k] << m_areaBackColour[k] << m_areaForeColour[k] << m_areaBorder[k];
    ar << static_cast<std::int32_t>(kSeriesCount);
    for (CPresGraphSerie& s : m_series) s.Serialize(ar);
    return;
  }
  ar >> m_chartType;
  for (std::size_t k = 0; k < 5; ++k)
    ar >> m_areaVisible[k] >> m_areaBackColour[k] >> m_areaForeColour[k] >> m_areaBorder[k];
  std::int32_t count = 0;
  ar >> count;
  if (count < 0)
    throw CArchiveException(CArchiveException::generic,
                            "negative series count in a chart presentation");
  // The presentation holds ten series; further ones are read (a count beyond
  // the stream fails there) and dropped.
  for (std::int32_t i = 0; i < count; ++i) {
    // With a count below ten, the series that are not in the stream keep their current values.
    if (i < kSeriesCount) {
      m_series[static_cast<std::size_t>(i)].Serialize(ar);
    } else {
      // Reading into a throwaway object moves the stream past this series, so that whatever
      // follows is read from the right place.
      CPresGraphSerie dropped;
      dropped.Serialize(ar);
    }
  }
}

CPresentationMapping::CPresentationMapping() { LoadMappingDefaults(*this); }

CTypeFusion::CTypeFusion() { LoadMergeDefaults(*this); }

void CTypeFusion::Serialize(CArchiveVersion& ar) {
  if (ar.IsStoring()) {
    ar << static_cast<std::int16_t>(m_mergeType) << m_tabPerLineQuestion << m_tabPerColumnQuestion
       << m_showLegend << m_toPortfolio
       << static_cast<std::int32_t>(m_emptyLinePerQuestion ? 1 : 0);
  } else {
    // The type of the variable decides how many bytes are read, so these locals must match the
    // 16-bit and 32-bit casts of the storing branch.
    std::int16_t type = 0;
    std::int32_t empty = 0;
    ar >> type >> m_tabPerLineQuestion >> m_tabPerColumnQuestion >> m_showLegend >> m_toPortfolio >>
        empty;
    m_mergeType = type;
    m_emptyLinePerQuestion = empty != 0 ? 1 : 0;
  }
}

}  // namespace zizuzoz
