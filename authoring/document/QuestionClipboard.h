// The four private clipboard formats of the designer and the byte framing
// every writer and reader of a format shares. The formats are known by name
// to every running program of the suite.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "nuvcmn/Types.h"

class CFiltre;
class CQuestionnaire;

namespace duvodi {

inline constexpr const char* kQuestionFormatName = "NuvraQuestion";
inline constexpr const char* kResponseFormatName = "NuvraResponse";
inline constexpr const char* kRoutingFormatName = "NuvraRouting";
inline constexpr const char* kControlFormatName = "NuvraControl";

// The format ids, registered on first use (the same id for the program's life).
unsigned QuestionClipboardFormat();
unsigned ResponseClipboardFormat();
unsigned RoutingClipboardFormat();
unsigned ControlClipboardFormat();
// Registers the four names at start-up.
void RegisterClipboardFormats();

// "NuvraQuestion": the questionnaire's archive stream.
std::vector<std::uint8_t> StoreQuestionBlock(CQuestionnaire& questionnaire);
// False, with the reading error's own text, when the block is damaged;
// `questionnaire` is then left as it was.
bool LoadQuestionBlock(const std::vector<std::uint8_t>& block, CQuestionnaire& questionnaire, std::string& error);

// "NuvraRouting": one archived string, an exchange document of the routings.
std::vector<std::uint8_t> StoreRoutingBlock(const ObArray<CFiltre>& routings, const CQuestionnaire& questionnaire);
bool LoadRoutingBlock(const std::vector<std::uint8_t>& block, const CQuestionnaire& questionnaire,
                      ObArray<CFiltre>& routings, std::string& error);

}  // namespace duvodi
