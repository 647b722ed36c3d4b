// A closed variable by profile: each selected response of the profile's
// items is a category, numbered item after item in profile order; an
// interview gets the category of every selected response it gave.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zizuzoz {

class CEtude;
class CMatriceReponses;
class CProfil;
class CQuestionCalculee;

// Every selected response's caption followed by "|".
std::string ProfileCaptions(const CProfil& profile);
// `answers[k]`: the response positions of item k's question, one row per
// interview (blank items have an empty matrix). `width` slots per interview.
std::vector<std::int16_t> ProfileData(const CProfil& profile, const std::vector<CMatriceReponses>& answers,
                                      int& width);
// The profile's data read from the study; false when a question cannot be read.
bool ComputeProfileData(CEtude& study, const CProfil& profile, std::vector<std::int16_t>& block, int& width);
// A stored profile variable again: false when its profile no longer holds a question.
bool RecomputeProfile(CEtude& study, const CQuestionCalculee& definition, std::vector<std::int16_t>& block,
                      int& width);

}  // namespace zizuzoz
