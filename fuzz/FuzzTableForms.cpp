// The stored forms of the table engine (portfolio files and clipboard data):
// the first byte chooses the reader and the version, the rest is the stream.
// Any stream ends in a clear archive error or an object whose stored form,
// read back, is written again byte for byte. The profile a computed variable
// keeps in the survey (by its responses or by its questions) is read the same
// way: the text it writes back reads back to itself.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "analysis/study/Etude.h"
#include "analysis/study/QuestionCalculee.h"
#include "analysis/study/SourceQuestionnaire.h"
#include "analysis/study/SourceReponses.h"
#include "analysis/tables/Tableau.h"
#include "analysis/tables/Traitement.h"
#include "fuzz/FuzzCheck.h"
#include "nuvcmn/ArchiveVersion.h"

using namespace zizuzoz;

namespace {

class CFuzzEtude : public CEtude {
 public:
  CFuzzEtude() {
    for (auto [code, name] : {std::pair{0, "Interviews"}, std::pair{50, "Loop"}}) {
      auto level = std::make_unique<CNiveau>(this);
      level->SetCodeQuestion(code);
      level->SetShortcut(name);
      m_levels.push_back(std::move(level));
    }
    Add(12, "Q1", 1, 3);
    Add(13, "Q2", 1, 4);
    Add(20, "N1", 5, 0);
    Add(30, "O1", 4, 0);
    m_subPopulationsLoaded = m_weightingsLoaded = true;
  }
  void ShowQuestion(CQuestionAna*) override {}
  void CloseStudy() override {}
  bool SaveAll() override { return true; }
  void InsertRecodedQuestions(CRecodage&, bool) override {}
  void UpdateRecodedQuestions(CRecodage&, CQuestionAna*) override {}
  void RemoveRecodedQuestions(CRecodage&) override {}
  std::unique_ptr<CSourceQuestionnaire> CreateStructureSource() override { return nullptr; }
  std::unique_ptr<CSourceReponses> CreateResponseSource(bool) override { return nullptr; }

 private:
  void Add(std::int32_t code, const char* name, std::int16_t type, int responses) {
    auto q = std::make_unique<CQuestionAna>(this);
    q->SetCodeQuestion(code);
    q->SetShortcut(name);
    q->m_typeQuestion = type;
    for (int i = 1; i <= responses; ++i) {
      auto r = std::make_unique<CModaliteAna>(this);
      r->SetCode(i);
      r->SetLocalisedShortCaption(0, "R" + std::to_string(i));
      q->AddResponse(std::move(r));
    }
    m_questions.push_back(std::move(q));
  }
};

using Form = std::function<void(CArchiveVersion&)>;

bool Run(const std::string& bytes, int version, const Form& form, bool storing, std::string* out) {
  try {
    CMemoryArchiveStream stream(storing ? std::string() : bytes);
    {
      CArchiveVersion ar(&stream, storing ? CArchiveVersion::store : CArchiveVersion::load);
      ar.SetVersion(version);
      form(ar);
      if (storing) ar.Close();
    }
    if (out) *out = stream.GetBytes();
    return true;
  } catch (const CArchiveException&) {
    return false;
  }
}

// Reads the input; when it reads, the object's stored form must read back
// into a fresh object that stores the same bytes.
template <class Make>
void Check(const std::string& input, int version, Make make) {
  auto first = make();
  if (!Run(
          input, version, [&](CArchiveVersion& ar) { first->Serialize(ar); }, false, nullptr))
    return;
  std::string once, twice;
  NUV_FUZZ_CHECK(Run(
      {}, version, [&](CArchiveVersion& ar) { first->Serialize(ar); }, true, &once));
  auto second = make();
  NUV_FUZZ_CHECK(Run(
      once, version, [&](CArchiveVersion& ar) { second->Serialize(ar); }, false, nullptr));
  NUV_FUZZ_CHECK(Run(
      {}, version, [&](CArchiveVersion& ar) { second->Serialize(ar); }, true, &twice));
  NUV_FUZZ_CHECK(once == twice);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static CFuzzEtude study;
  const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
  const int version = 403 + data[0] % 3;
  switch ((data[0] / 3) % 8) {
    case 0:
      Check(input, version, [] { return std::make_unique<CTraitement>(&study); });
      break;
    case 1:
      Check(input, version, [] { return std::make_unique<CTableau>(&study); });
      break;
    case 2:
      Check(input, version, [] { return std::make_unique<CListeCalculsEvolues>(&study); });
      break;
    case 3:
      Check(input, version, [] {
        return std::make_unique<CPresentationTableau>(CPresentationTableau::NoDefaults{});
      });
      break;
    case 4:
      Check(input, version, [] {
        return std::make_unique<CPresentationGraphique>(CPresentationGraphique::NoDefaults{});
      });
      break;
    case 5:
      Check(input, version,
            [] { return std::make_unique<CTypeFusion>(CTypeFusion::NoDefaults{}); });
      break;
    case 7: {
      CQuestionCalculee read;
      read.m_kind = data[0] % 2 ? 8 : 11;
      read.m_expression = input;
      read.Bind(study);
      const std::string once = read.GetDefinitionText(study);
      CQuestionCalculee again;
      again.m_kind = read.m_kind;
      again.m_expression = once;
      again.Bind(study);
      NUV_FUZZ_CHECK(again.GetDefinitionText(study) == once);
      break;
    }
    default:
      Check(input, version, [] { return std::make_unique<CCalcul>(); });
      break;
  }
  return 0;
}
