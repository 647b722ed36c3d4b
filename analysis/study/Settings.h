// The program's user settings in its profile (Software\Quorlen\Zizuzoz):
// typed reads with a default and an accepted range, and one accessor per
// named setting. A missing, wrongly typed, unparsable or out-of-range value
// always gives the default, silently, so a damaged profile never stops the program.
#pragma once

#include <cstdint>
#include <string>

namespace zizuzoz {

int GetSettingInt(const std::string& section, const std::string& key, int defaultValue, int minimum, int maximum);
// Only 0 and 1 are booleans; anything else gives the default.
bool GetSettingBool(const std::string& section, const std::string& key, bool defaultValue);
// Reals are texts in the C form ("%g" when written), whatever the user's locale.
double GetSettingDouble(const std::string& section, const std::string& key, double defaultValue, double minimum,
                        double maximum);
std::string GetSettingString(const std::string& section, const std::string& key, const std::string& defaultValue);
void WriteSettingDouble(const std::string& section, const std::string& key, double value);
void WriteSettingInt(const std::string& section, const std::string& key, int value);
void WriteSettingBool(const std::string& section, const std::string& key, bool value);
void WriteSettingString(const std::string& section, const std::string& key, const std::string& value);

// Options.
int GetCaptionType();
int GetEffectifSignificativite();
int GetSignificanceType();
void SetSignificanceType(int value);
double GetSignificanceThreshold1();
void SetSignificanceThreshold1(double value);
double GetSignificanceThreshold2();
void SetSignificanceThreshold2(double value);
double GetSignificanceThreshold3();
void SetSignificanceThreshold3(double value);
double GetConfidenceIntervalThreshold();
void SetConfidenceIntervalThreshold(double value);
int GetTotalType();
void SetTotalType(int value);
int GetUseCompletedOnly();
void SetUseCompletedOnly(int value);
bool GetCheckInversion();
void SetCheckInversion(bool value);
bool GetGroupSemiOpens();

// Tableau.
std::string GetMarqueurRTFAvant();
std::string GetMarqueurRTFApres();
std::string GetMarqueurAvant();
std::string GetMarqueurApres();
bool GetMarqueurSurLigne();
int GetNombreLigneApresTableau();
int GetNombreLigneApresTitre();
int GetLinesPerTableInWord(bool landscape);
void SetLinesPerTableInWord(bool landscape, int value);
// Unless saved, the count that keeps each data column of a table with one
// header column at least 1.5 cm wide on the Word page (11 upright, 14 across);
// the Word export then narrows it further for tables with more header columns.
int GetColumnsPerTableInWord(bool landscape);
bool IsColumnsPerTableInWordSaved(bool landscape);
void SetColumnsPerTableInWord(bool landscape, int value);
bool GetIsBreakColumnsFirst();
void SetIsBreakColumnsFirst(bool value);
bool GetIsTotalBefore();
void SetIsTotalBefore(bool value);

// Libelle, Weighting, CACI, Excel.
int GetLangue();
int GetIterationPerQuestion();
int GetAccuracy();
int GetMinWeight();
int GetMaxWeight();
std::string GetPostcodePath();
std::string GetLabelPath(std::int16_t number);
bool GetIsOneSheetPerTable();
void SetIsOneSheetPerTable(bool value);
bool GetIsFastExport();
void SetIsFastExport(bool value);

}  // namespace zizuzoz
