#include "authoring/screens/designer/ScreenPreview.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "nuvcmn/Ecran.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/KvxObject.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/ScreenGroup.h"
#include "nuvcmn/Types.h"

namespace duvodi {

void BuildScreenPreviewQuestionnaire(const CQuestionnaire& source, const CEcran& screen,
                                     CQuestionnaire& target) {
  std::set<int> positions;
  auto add = [&](std::int32_t id) {
    int index = -1;
    if (source.FindQuestionById(id, index) && index >= 0) positions.insert(index);
  };
  for (int i = 0; i < screen.GetNbreElement(); ++i) {
    const CElement& element = *screen.GetAdrElement(i);
    // No question: 0 (or -1 in older screens).
    if (element.EstSupprime() || element.GetCodeQuestion() == 0 || element.GetCodeQuestion() == -1)
      continue;
    add(element.GetCodeQuestion());
    const int resource = element.GetResource();
    if (resource < 0 || resource >= source.GetResourceCount()) continue;
    const CMediaResource& media = source.GetResource(resource);
    const auto* control = dynamic_cast<const CZodObject*>(media.GetKvxObject());
    if (media.GetType() != CMediaResource::kKvc || !control) continue;
    for (std::int32_t id : control->GetQuestionsInProperties(element.m_mmInControl)) add(id);
  }
  std::vector<int> targetToSource;
  source.CreateWorkingSubQuestionnaire(std::vector<int>(positions.begin(), positions.end()), target,
                                       targetToSource);
  for (int i = 0; i < source.GetResourceCount(); ++i)
    target.AddResource(std::make_unique<CMediaResource>(source.GetResource(i)));
  for (int i = 0; i < source.GetScreenGroupCount(); ++i) {
    auto group = std::make_unique<CScreenGroup>(source.GetScreenGroup(i));
    group->RemoveScreenReferences();
    target.AddScreenGroup(std::move(group));
  }
  auto copy = std::make_unique<CEcran>(screen);
  const int group = screen.GetGroup();
  const int index = target.AddEcran(std::move(copy));
  if (group >= 0 && group < target.GetScreenGroupCount())
    target.GetAdrScreenGroup(group)->AddScreen(index);
  for (int i = 0; i < target.GetNbreQuestion(); ++i) {
    CQuestion& question = *target.GetAdrQuestion(i);
    if (!question.EstBoucle() || screen.EstPourCodeQuestion(question.GetCodeQuestion())) continue;
    if (question.m_typeQuestion == nuv::kLoopCounter) {
      question.DetruireModalites();
      for (int code = 1; code <= question.m_maxResponses; ++code)
        question.AddModalite(std::make_unique<CModalite>(code, std::to_string(code)));
    } else if (question.m_typeQuestion != nuv::kLoopTable) {
      std::vector<std::int32_t> codes;
      question.DonnerCodeModalites(codes);
      question.m_typeQuestion = nuv::kLoopTable;
      question.m_maxResponses = static_cast<std::int16_t>(codes.size());
    }
  }
  target.GetInternetOptions() = source.GetInternetOptions();
}

}  // namespace duvodi
