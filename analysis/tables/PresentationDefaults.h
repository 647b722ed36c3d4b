// The saved presentation defaults in the user's profile: fonts, the table
// layout ("Tableau"), merge options ("Fusion"), charts ("Graphique",
// "Style0".."Style9") and factorial maps ("Mapping", "MappingLigne",
// "MappingColonne"). A missing, wrongly typed or out-of-range value gives the
// built-in default.
#pragma once

#include <cstdint>
#include <string>

namespace zizuzoz {

class CPoliceAna;
class CPresentationTableau;
class CTypeFusion;
class CPresentationGraphique;
class CPresGraphSerie;
class CPresentationMapping;
class CPresentationMappingLigne;

void LoadFontSettings(const std::string& section, CPoliceAna& font);
void SaveFontSettings(const std::string& section, const CPoliceAna& font);
void LoadTablePresentationDefaults(CPresentationTableau& presentation);
void SaveTablePresentationDefaults(const CPresentationTableau& presentation);
void LoadMergeDefaults(CTypeFusion& options);
void SaveMergeDefaults(const CTypeFusion& options);
void LoadGraphDefaults(CPresentationGraphique& presentation);
void SaveGraphDefaults(const CPresentationGraphique& presentation);
void LoadGraphSeriesDefault(int style, std::uint32_t defaultColour, CPresGraphSerie& series);
void SaveGraphSeriesDefault(int style, const CPresGraphSerie& series);
void LoadMappingDefaults(CPresentationMapping& presentation);
void SaveMappingDefaults(const CPresentationMapping& presentation);
void LoadMappingAxisDefaults(const std::string& section, CPresentationMappingLigne& points,
                             int defaultSymbol, std::uint32_t defaultColour,
                             bool defaultLabelVisible);
void SaveMappingAxisDefaults(const std::string& section, const CPresentationMappingLigne& points);
// Entry of the default 20-colour palette (0x00BBGGRR); black for an entry outside it.
std::uint32_t GetDefaultPaletteColor(int entry);

}  // namespace zizuzoz
