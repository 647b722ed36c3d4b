// Answers of recoded questions computed from their source's answers: classes
// of numbers (intervals, listed values) and a loop's answers brought to an
// upper level (closed, numeric, open). `childCounts[i]` is the number of
// source rows under row i of the upper level; those rows follow each other.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zizuzoz {

class CMatriceReponses;
class CQuestionAna;
class CRecodageDiscrete;
class CRecodageIntervalle;
class CVecteur;

// One column per value: its class, the don't-know position (the class count,
// when the source offers don't know) or the no-answer position (after it).
void ReadIntervalClasses(const CRecodageIntervalle& recode, bool sourceDontKnow, const CVecteur& values,
                         CMatriceReponses& result);
void ReadDiscreteClasses(const CRecodageDiscrete& recode, bool sourceDontKnow, const CVecteur& values,
                         CMatriceReponses& result);

// Sub-types: 0 every answer, 1 every answer once, 2 the first (lowest)
// response, 3 the last (highest) real response. `question` is the recoded
// question: its no-answer and don't-know responses fill empty rows and its
// maximum number of answers grows to the widest row.
void AggregateClosed(CQuestionAna& question, const CQuestionAna& source, const CMatriceReponses& answers,
                     const std::vector<std::int32_t>& childCounts, std::int16_t subType, CMatriceReponses& result);
// Sub-types: 0 sum, 1 minimum, 2 maximum, 3 count, 4 mean, 5 median, 6
// standard deviation, 7 variance of the valid values.
void AggregateNumeric(const CVecteur& values, const std::vector<std::int32_t>& childCounts, std::int16_t subType,
                      CVecteur& result);
// The texts of the child rows, each non-empty one followed by a space.
void AggregateOpen(const std::vector<std::string>& texts, const std::vector<std::int32_t>& childCounts,
                   std::vector<std::string>& result);

}  // namespace zizuzoz
