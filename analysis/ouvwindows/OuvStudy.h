// What the open-ended windows and the table engine take from the open study:
// the corpus source of an open question (the data folder, the files' name,
// the interviews' keys, the answers and the tool words), the responses of a
// closed question at the open question's level, the engine's tables as
// result tables with their definitions, and the Word export of a list.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analysis/openended/Corpus.h"
#include "analysis/openended/Listings.h"

namespace zizuzoz {

class CEtude;
class CQuestionAna;
class CTableau;
class CTraitement;

// Kinds of the open-ended table definitions (family 6).
enum : std::int16_t { kOuvAllAnswers = 17, kOuvAnswersByQuestion = 18, kOuvDictionary = 19, kOuvSegments = 20 };

bool MakeOuvSource(CEtude& study, const CQuestionAna& question, COuvSource& out, std::string& error);
// Re-reads the answers and the interviews' keys of the corpus' question.
bool RefreshOuvAnswers(CEtude& study, const CQuestionAna& question, COuvCorpus& corpus, std::string& error);
// Per interview of the open question's level, the 0-based positions of the
// responses given to `closed` (empty: none).
bool ReadCodesAtLevel(CEtude& study, const CQuestionAna& closed, const CQuestionAna& open,
                      std::vector<std::vector<int>>& codes, std::string& error);
// The first response of each interview, -5 for none.
std::vector<int> FirstResponses(const std::vector<std::vector<int>>& codes);
std::vector<std::string> ResponseCaptions(CQuestionAna& question);

std::string DictionaryTitle(const CQuestionAna& question);
std::string SegmentsTitle(const CQuestionAna& question);

// A result table of one value column; `code` is the column's cell code.
std::unique_ptr<CTableau> MakeOuvTableau(CEtude* study, const COuvTable& table, std::int16_t code = 0);
// Rows of several line headers and value columns.
std::unique_ptr<CTableau> MakeTextTableau(CEtude* study, const std::string& title,
                                          const std::vector<std::vector<std::string>>& headers,
                                          const std::vector<std::string>& columnHeaders,
                                          const std::vector<std::int16_t>& codes,
                                          const std::vector<std::vector<double>>& values, double base);
// A definition of family 6: the open question in slot 0, the other (or
// none) in slot 1, one calculation per value.
std::unique_ptr<CTraitement> MakeOuvDefinition(CEtude& study, std::int16_t kind, CQuestionAna* open,
                                               CQuestionAna* other, const std::string& title,
                                               const std::vector<std::int32_t>& values);

// The answer listings of the main frame's two commands, with their definitions.
std::unique_ptr<CTableau> BuildAllAnswersTableau(CEtude& study, CQuestionAna& open);
std::unique_ptr<CTableau> BuildAnswersByQuestionTableau(CEtude& study, CQuestionAna& open, CQuestionAna& other);

// The tables of a definition of family 6, computed again on the study (the
// table engine calls it for kinds 17 to 20). Nothing for another kind or
// when the question cannot be read.
std::vector<std::unique_ptr<CTableau>> BuildOpenEndedTables(CEtude& study, const CTraitement& definition);
// Hands BuildOpenEndedTables to the table engine.
void RegisterOpenEndedTables();

// The open-ended windows' Word export: a title style, a normal style, the
// page in the table's orientation, the table. False with the reason; on success
// `error` holds the notice of a word broken at its column's edge, if any.
bool WriteTableToWord(const CTableau& table, const std::string& path, std::string& error);

}  // namespace zizuzoz
