/*
 * Turns a questionnaire or a set of routings into a byte block for the clipboard and back, each
 * block being the contents of an in-memory archive stream. Each store function ends in ToBlock,
 * and its load function starts from FromBlock. No state is kept here, and putting a block on the
 * clipboard under its format id is left to the caller.
 */
#include "authoring/document/QuestionClipboard.h"

#include "nuvcmn/ArchiveVersion.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/ui/Clipboard.h"

namespace duvodi {

namespace {

// Copies by length, so zero bytes inside the archive survive: 41 00 42 gives a block of three
// bytes.
std::vector<std::uint8_t> ToBlock(const std::string& bytes) { return {bytes.begin(), bytes.end()}; }
std::string FromBlock(const std::vector<std::uint8_t>& block) { return {block.begin(), block.end()}; }

}  // namespace

unsigned QuestionClipboardFormat() { return platform::ui::RegisterClipboardFormat(kQuestionFormatName); }
unsigned ResponseClipboardFormat() { return platform::ui::RegisterClipboardFormat(kResponseFormatName); }
unsigned RoutingClipboardFormat() { return platform::ui::RegisterClipboardFormat(kRoutingFormatName); }
unsigned ControlClipboardFormat() { return platform::ui::RegisterClipboardFormat(kControlFormatName); }

void RegisterClipboardFormats() {
  QuestionClipboardFormat();
  ResponseClipboardFormat();
  RoutingClipboardFormat();
  ControlClipboardFormat();
}

std::vector<std::uint8_t> StoreQuestionBlock(CQuestionnaire& questionnaire) {
  CMemoryArchiveStream stream;
  {
    CArchiveVersion ar(&stream, CArchiveVersion::store, 4096);
    questionnaire.Serialize(ar, std::string());
    // The archive is closed and gone before GetBytes, so the block holds the complete stream.
    ar.Close();
  }
  return ToBlock(stream.GetBytes());
}

bool LoadQuestionBlock(const std::vector<std::uint8_t>& block, CQuestionnaire& questionnaire, std::string& error) {
  CMemoryArchiveStream stream(FromBlock(block));
  // Read into a local first: an exception halfway through Serialize discards it, and the caller's
  // object changes only at the final move.
  CQuestionnaire read;
  try {
    CArchiveVersion ar(&stream, CArchiveVersion::load, 4096);
    read.Serialize(ar, ".\\");
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  questionnaire = std::move(read);
  return true;
}

std::vector<std::uint8_t> StoreRoutingBlock(const ObArray<CFiltre>& routings, const CQuestionnaire& questionnaire) {
  CMemoryArchiveStream stream;
  {
    CArchiveVersion ar(&stream, CArchiveVersion::store, 4096);
    // The version is set by hand on both sides, before the string is written or read; change it
    // here and in LoadRoutingBlock together.
    ar.SetVersion(CQuestionnaire::kNewestFileVersion);
    ar << CFiltre::RoutingsToXML(routings, questionnaire);
    ar.Close();
  }
  return ToBlock(stream.GetBytes());
}

bool LoadRoutingBlock(const std::vector<std::uint8_t>& block, const CQuestionnaire& questionnaire,
                      ObArray<CFiltre>& routings, std::string& error) {
  CMemoryArchiveStream stream(FromBlock(block));
  std::string doc;
  try {
    CArchiveVersion ar(&stream, CArchiveVersion::load, 4096);
    ar.SetVersion(CQuestionnaire::kNewestFileVersion);
    ar >> doc;
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  // Reached only once the string was read whole; from here the error text comes from the XML
  // reader, not from an exception.
  return CFiltre::RoutingsFromXML(doc, questionnaire, routings, error);
}

}  // namespace duvodi
