// Leaving an interview (OK, a move to another interview or question, Stop,
// Back) is not answering it: an empty box on a question never answered
// keeps it not asked, whatever its "no answer" flag. Only Enter (fast
// entry) or Next (screens) on an empty box gives "no answer". Both entry
// forms ask this before storing a box they leave.
#pragma once

#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/Reponse.h"

inline bool KeepsNotAskedOnLeaving(const CMasqueSaisie& engine, int slot, bool emptyBox) {
  return emptyBox && slot >= 0 && slot < engine.GetNbreReponse() && !engine.GetReponse(slot).EstTypeReponseLisible();
}
