/*
 * Copies presentation fields to and from named settings, one section per group of fields. Each
 * Load function has a Save twin that uses the same section and key names, so the two must change
 * together. The larger loaders call the smaller ones: tables and maps go through the font pair,
 * maps through the axis pair, charts through the series pair. Nothing is kept between calls. The
 * presentation constructors call the loaders, so what is read here is the state a new object
 * starts with.
 */
#include "analysis/tables/PresentationDefaults.h"

#include <charconv>
#include <climits>
#include <cmath>

#include "analysis/study/Settings.h"
#include "analysis/tables/Presentations.h"
#include "analysis/tables/TypeFusion.h"

namespace zizuzoz {

namespace {

// With the full int range as bounds, no stored integer is refused for its size.
constexpr int kAnyMin = INT_MIN;
constexpr int kAnyMax = INT_MAX;
constexpr int kColourMax = 0xFFFFFF;

// Colours are stored as signed integers, so one with the top bit set is saved as a negative
// number: 0xFFFFFFFF goes out as -1, and the outer cast turns -1 back into 0xFFFFFFFF. Narrower
// bounds would replace such a colour with the default.
std::uint32_t AnyColour(const std::string& section, const std::string& key, std::uint32_t def) {
  return static_cast<std::uint32_t>(
      GetSettingInt(section, key, static_cast<int>(def), kAnyMin, kAnyMax));
}

// The cast loses nothing as long as def, lo and hi fit in 16 bits; the widest range asked for here
// is 0 to 9.
std::int16_t Small(const std::string& section, const std::string& key, int def, int lo, int hi) {
  return static_cast<std::int16_t>(GetSettingInt(section, key, def, lo, hi));
}

// Numbered("Visible", 3) gives "Visible3". The results are names in the user's profile, so a
// change of format would orphan the saved values.
std::string Numbered(const char* stem, int n) { return stem + std::to_string(n); }

// Sizes are texts in the C form; "," is accepted for older profiles.
double ReadSize(std::string text) {
  // from_chars takes only "." as the decimal mark, whatever the locale, so "10,5" has to become
  // "10.5" first.
  for (char& c : text)
    if (c == ',') c = '.';
  double v = 0;
  // Reading stops at the first character that cannot belong to the number: "12pt" gives 12, while
  // "pt" or a leading blank is an error.
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // from_chars also accepts "inf" and "nan", hence the finite test. Unreadable, zero and negative
  // sizes fall back to 10 points, so a loaded size is positive and finite.
  if (ec != std::errc() || p == text.data() || !std::isfinite(v) || !(v > 0)) return 10.0;
  return v;
}

}  // namespace

std::uint32_t GetDefaultPaletteColor(int entry) {
  static constexpr std::uint32_t kPalette[20] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000,
                                                 0x800080, 0x808000, 0xC0C0C0, 0xC0DCC0, 0xF0CAA6,
                                                 0xF0FBFF, 0xA4A0A0, 0x808080, 0x0000FF, 0x00FF00,
                                                 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
  // The range test comes first, so the table is indexed with 0 to 19 only.
  return entry >= 0 && entry < 20 ? kPalette[entry] : 0;
}

// Sets all seven fields that make up the font, so nothing of its former state remains. The caller
// picks the section, which lets one function serve table, map and axis fonts.
void LoadFontSettings(const std::string& section, CPoliceAna& font) {
  font.m_face = GetSettingString(section, "Nom", "Times New Roman");
  font.m_bold = GetSettingBool(section, "Gras", false);
  font.m_italic = GetSettingBool(section, "Italique", false);
  font.m_underline = GetSettingBool(section, "Souligne", false);
  font.m_shaded = GetSettingBool(section, "Ombre", false);
  font.m_colour = AnyColour(section, "Couleur", 0);
  // Read as text and not as a number, so that ReadSize can accept both decimal marks.
  font.m_size = ReadSize(GetSettingString(section, "Taille", "10"));
}

void SaveFontSettings(const std::string& section, const CPoliceAna& font) {
  WriteSettingString(section, "Nom", font.m_face);
  // The styles are 32-bit integers in the font; the comparison with 0 gives the bool that the
  // setting takes.
  WriteSettingBool(section, "Gras", font.m_bold != 0);
  WriteSettingBool(section, "Italique", font.m_italic != 0);
  WriteSettingBool(section, "Souligne", font.m_underline != 0);
  WriteSettingBool(section, "Ombre", font.m_shaded != 0);
  WriteSettingInt(section, "Couleur", static_cast<int>(font.m_colour));
  WriteSettingDouble(section, "Taille", font.m_size);
}

// The CPresentationTableau constructor calls this, so the defaults here win over the member
// initialisers: m_percentDigits and m_realDigits start at 2 in the class and become 1 when nothing
// is saved. The three reserved fields have no setting and keep their values.
void LoadTablePresentationDefaults(CPresentationTableau& p) {
  LoadFontSettings("Question", p.m_questionFont);
  LoadFontSettings("Ligne", p.m_lineFont);
  LoadFontSettings("Colonne", p.m_columnFont);
  LoadFontSettings("Cellule", p.m_cellFont);
  const std::string s = "Tableau";
  // The last two arguments are the accepted range. A stored orientation of 2 counts as no value
  // and loads as 0; it is not clamped to 1.
  p.m_orientation = Small(s, "Orientation", 0, 0, 1);
  p.m_pageType = Small(s, "TypePage", 0, 0, 1);
  // The presentation dialog offers 0 to 4 decimals; a saved 4 must come back.
  p.m_countDigits = Small(s, "Effectif", 0, 0, 4);
  p.m_percentDigits = Small(s, "Pourcentage", 1, 0, 4);
  p.m_realDigits = Small(s, "Reel", 1, 0, 4);
  p.m_showPercentSign = GetSettingBool(s, "EstPourcent", true);
  p.m_titleAbove = GetSettingBool(s, "EstTitreAuDessus", false);
  p.m_showBase = GetSettingBool(s, "EstTitreBase", true);
  p.m_showSubPopulation = GetSettingBool(s, "EstTitreChamp", false);
  p.m_showWeighting = GetSettingBool(s, "EstTitreRedressement", false);
  p.m_showLevel = GetSettingBool(s, "EstTitreLevel", false);
  // The three border kinds share the ranges, 0 to 4 for the size and 0 to 3 for the type. Their
  // defaults repeat the member initialisers of CPresentationTableau.
  p.m_thinBorderSize = Small(s, "ThinBorderSize", 1, 0, 4);
  p.m_thinBorderType = Small(s, "ThinBorderType", 3, 0, 3);
  p.m_normalBorderSize = Small(s, "NormalBorderSize", 1, 0, 4);
  p.m_normalBorderType = Small(s, "NormalBorderType", 1, 0, 3);
  p.m_thickBorderSize = Small(s, "ThickBorderSize", 2, 0, 4);
  p.m_thickBorderType = Small(s, "ThickBorderType", 1, 0, 3);
}

// Writes the fields without a range check. The bounds are applied on loading, so a wider choice of
// values needs wider bounds in LoadTablePresentationDefaults as well.
void SaveTablePresentationDefaults(const CPresentationTableau& p) {
  SaveFontSettings("Question", p.m_questionFont);
  SaveFontSettings("Ligne", p.m_lineFont);
  SaveFontSettings("Colonne", p.m_columnFont);
  SaveFontSettings("Cellule", p.m_cellFont);
  const std::string s = "Tableau";
  WriteSettingInt(s, "Orientation", p.m_orientation);
  WriteSettingInt(s, "TypePage", p.m_pageType);
  WriteSettingInt(s, "Effectif", p.m_countDigits);
  WriteSettingInt(s, "Pourcentage", p.m_percentDigits);
  WriteSettingInt(s, "Reel", p.m_realDigits);
  WriteSettingBool(s, "EstPourcent", p.m_showPercentSign != 0);
  WriteSettingBool(s, "EstTitreAuDessus", p.m_titleAbove != 0);
  WriteSettingBool(s, "EstTitreBase", p.m_showBase != 0);
  WriteSettingBool(s, "EstTitreChamp", p.m_showSubPopulation != 0);
  WriteSettingBool(s, "EstTitreRedressement", p.m_showWeighting != 0);
  WriteSettingBool(s, "EstTitreLevel", p.m_showLevel != 0);
  WriteSettingInt(s, "ThinBorderSize", p.m_thinBorderSize);
  WriteSettingInt(s, "ThinBorderType", p.m_thinBorderType);
  WriteSettingInt(s, "NormalBorderSize", p.m_normalBorderSize);
  WriteSettingInt(s, "NormalBorderType", p.m_normalBorderType);
  WriteSettingInt(s, "ThickBorderSize", p.m_thickBorderSize);
  WriteSettingInt(s, "ThickBorderType", p.m_thickBorderType);
}

void LoadMergeDefaults(CTypeFusion& o) {
  const std::string s = "Fusion";
  // A stored type outside 0 to 2, such as 3, becomes 1 and not the nearest valid number.
  o.m_mergeType = GetSettingInt(s, "Type", 1, 0, 2);
  o.m_tabPerLineQuestion = GetSettingBool(s, "EstTableauParLigne", false);
  o.m_tabPerColumnQuestion = GetSettingBool(s, "EstTableauParColonne", false);
  o.m_showLegend = GetSettingBool(s, "EstLibelleTraitement", true);
  o.m_toPortfolio = GetSettingBool(s, "EstVersDossier", false);
  o.m_emptyLinePerQuestion = GetSettingBool(s, "IsEmptyLinePerQuestion", false);
}

void SaveMergeDefaults(const CTypeFusion& o) {
  const std::string s = "Fusion";
  WriteSettingInt(s, "Type", o.m_mergeType);
  WriteSettingBool(s, "EstTableauParLigne", o.m_tabPerLineQuestion != 0);
  WriteSettingBool(s, "EstTableauParColonne", o.m_tabPerColumnQuestion != 0);
  WriteSettingBool(s, "EstLibelleTraitement", o.m_showLegend != 0);
  WriteSettingBool(s, "EstVersDossier", o.m_toPortfolio != 0);
  WriteSettingBool(s, "IsEmptyLinePerQuestion", o.m_emptyLinePerQuestion != 0);
}

namespace {
// Palette entry for each series in turn: series 0 takes entry 4, which is 0x800000.
// LoadGraphDefaults indexes this up to kSeriesCount - 1, so it needs one element per series.
constexpr int kSeriesPalette[10] = {4, 1, 15, 2, 18, 16, 13, 3, 14, 6};
// Default borders of areas 1 to 5, held at index area - 1: area 1 gets 5 and area 3 gets 0.
constexpr std::int16_t kAreaBorders[5] = {5, 3, 0, 3, 0};
}  // namespace

void LoadGraphDefaults(CPresentationGraphique& p) {
  const std::string s = "Graphique";
  p.m_chartType = Small(s, "Type", 0, 0, 6);
  // Areas count from 1 in the key names as in the accessors, so "Visible1" belongs to element 0 of
  // the presentation's array.
  for (int k = 1; k <= 5; ++k) {
    p.SetAreaVisible(k, GetSettingBool(s, Numbered("Visible", k), true));
    // Area colours are limited to 24 bits, unlike those read through AnyColour: a negative or
    // larger stored value gives the default.
    p.SetAreaForeColour(k, static_cast<std::uint32_t>(
                               GetSettingInt(s, Numbered("ForeColor", k), 0, 0, kColourMax)));
    int back = k == 2 ? 0xDDCCBB : 0xCCBBAA;
    p.SetAreaBackColour(k, static_cast<std::uint32_t>(
                               GetSettingInt(s, Numbered("BackColor", k), back, 0, kColourMax)));
    p.SetAreaBorder(k, Small(s, Numbered("Border", k), kAreaBorders[k - 1], 0, 9));
  }
  // Series count from 0, which makes their sections "Style0" to "Style9". The palette colour is
  // only the fallback for a series without a saved one.
  for (int i = 0; i < CPresentationGraphique::kSeriesCount; ++i)
    LoadGraphSeriesDefault(i, GetDefaultPaletteColor(kSeriesPalette[i]),
                           p.m_series[static_cast<std::size_t>(i)]);
}

void SaveGraphDefaults(const CPresentationGraphique& p) {
  const std::string s = "Graphique";
  WriteSettingInt(s, "Type", p.m_chartType);
  // The numbering must match the loop in LoadGraphDefaults; a shift in either would move the
  // settings to another area.
  for (int k = 1; k <= 5; ++k) {
    WriteSettingBool(s, Numbered("Visible", k), p.GetAreaVisible(k) != 0);
    WriteSettingInt(s, Numbered("ForeColor", k), static_cast<int>(p.GetAreaForeColour(k)));
    WriteSettingInt(s, Numbered("BackColor", k), static_cast<int>(p.GetAreaBackColour(k)));
    WriteSettingInt(s, Numbered("Border", k), p.GetAreaBorder(k));
  }
  for (int i = 0; i < CPresentationGraphique::kSeriesCount; ++i)
    SaveGraphSeriesDefault(i, p.m_series[static_cast<std::size_t>(i)]);
}

// The one colour passed in is the default for both fill and symbol, so they are alike until saved
// apart under their own keys. Line width, symbol size and the reserved fields have no setting and
// stay as they are in the series.
void LoadGraphSeriesDefault(int style, std::uint32_t colour, CPresGraphSerie& series) {
  const std::string s = Numbered("Style", style);
  series.m_linePattern = GetSettingInt(s, "LinePattern", 2, 1, 7);
  series.m_fillPattern = GetSettingInt(s, "FillPattern", 2, 1, 11);
  series.m_symbol = GetSettingInt(s, "PointStyle", 2, 1, 11);
  series.m_fillColour = GetSettingInt(s, "Color", static_cast<int>(colour), 0, kColourMax);
  series.m_symbolColour = GetSettingInt(s, "SymbolColor", static_cast<int>(colour), 0, kColourMax);
}

void SaveGraphSeriesDefault(int style, const CPresGraphSerie& series) {
  const std::string s = Numbered("Style", style);
  WriteSettingInt(s, "LinePattern", series.m_linePattern);
  WriteSettingInt(s, "FillPattern", series.m_fillPattern);
  WriteSettingInt(s, "PointStyle", series.m_symbol);
  WriteSettingInt(s, "Color", series.m_fillColour);
  WriteSettingInt(s, "SymbolColor", series.m_symbolColour);
}

void LoadMappingDefaults(CPresentationMapping& p) {
  LoadFontSettings("MappingLegende", p.m_coordinatesFont);
  const std::string s = "Mapping";
  p.m_showFrame = GetSettingBool(s, "EstCadre", true);
  p.m_showAxes = GetSettingBool(s, "EstAxe", true);
  p.m_showCoordinates = GetSettingBool(s, "EstCoordonnee", true);
  p.m_showGrid = GetSettingBool(s, "EstGrille", false);
  p.m_backgroundColour = AnyColour(s, "CouleurFond", 0xFFFFFF);
  p.m_foregroundColour = AnyColour(s, "CouleurAvant", 0);
  // With nothing saved, line points get symbol 1, colour 0x7F0000 and hidden labels, and column
  // points get symbol 2, colour 0x00007F and visible labels.
  LoadMappingAxisDefaults("MappingLigne", p.m_linePoints, 1, 0x7F0000, false);
  LoadMappingAxisDefaults("MappingColonne", p.m_columnPoints, 2, 0x00007F, true);
}

void SaveMappingDefaults(const CPresentationMapping& p) {
  SaveFontSettings("MappingLegende", p.m_coordinatesFont);
  const std::string s = "Mapping";
  WriteSettingBool(s, "EstCadre", p.m_showFrame != 0);
  WriteSettingBool(s, "EstAxe", p.m_showAxes != 0);
  WriteSettingBool(s, "EstCoordonnee", p.m_showCoordinates != 0);
  WriteSettingBool(s, "EstGrille", p.m_showGrid != 0);
  // These casts are undone by AnyColour on loading.
  WriteSettingInt(s, "CouleurFond", static_cast<int>(p.m_backgroundColour));
  WriteSettingInt(s, "CouleurAvant", static_cast<int>(p.m_foregroundColour));
  SaveMappingAxisDefaults("MappingLigne", p.m_linePoints);
  SaveMappingAxisDefaults("MappingColonne", p.m_columnPoints);
}

void LoadMappingAxisDefaults(const std::string& section, CPresentationMappingLigne& points,
                             int symbol, std::uint32_t colour, bool labelVisible) {
  points.m_symbol = GetSettingInt(section, "TypeSymbole", symbol, 0, 8);
  // A stored size of 1 or 31 gives 8, not the nearest bound.
  points.m_symbolSize = GetSettingInt(section, "TailleSymbole", 8, 2, 30);
  points.m_symbolColour = AnyColour(section, "Couleur", colour);
  points.m_labelVisible = GetSettingBool(section, "EstLibelleVisible", labelVisible);
  // The label font has a section of its own, "MappingLignePolice" for "MappingLigne". In the same
  // section its "Couleur" key would collide with the symbol colour.
  LoadFontSettings(section + "Police", points.m_labelFont);
}

void SaveMappingAxisDefaults(const std::string& section, const CPresentationMappingLigne& points) {
  WriteSettingInt(section, "TypeSymbole", points.m_symbol);
  WriteSettingInt(section, "TailleSymbole", points.m_symbolSize);
  WriteSettingInt(section, "Couleur", static_cast<int>(points.m_symbolColour));
  WriteSettingBool(section, "EstLibelleVisible", points.m_labelVisible != 0);
  SaveFontSettings(section + "Police", points.m_labelFont);
}

}  // namespace zizuzoz
