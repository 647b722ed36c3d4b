#include "nuvsai/Questionnaire.h"

namespace zuzevi {

void ViderQuestionnaire() {
  for (QuestionQuestionnaire& q : TabQuestions) {
    // An all-zero descriptor was never made (a question without responses).
    if (q.LibellesModalites.hIndex != 0) stx::STRLibererTableau(&q.LibellesModalites);
    if (q.CodesModalites != 0) platform::memory::GlobalFree(q.CodesModalites);
  }
  TabQuestions.clear();
  NbQuestions = 0;
}

}  // namespace zuzevi
