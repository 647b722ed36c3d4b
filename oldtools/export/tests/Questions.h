// An in-memory questionnaire for the export tests: elements appended with
// their kind, indent and responses, as the loader leaves them.
#pragma once

#include <string>
#include <vector>

#include "nuvsai/Questionnaire.h"
#include "oldtools/shell/Ansi.h"
#include "platform/memory/GlobalMemory.h"
#include "stats/StringArray.h"
#include "stats/Vectors.h"

namespace zuzevitest {

// One response of a closed question or one iteration of a loop.
struct Modalite {
  std::string libelle;
  std::int32_t code;
};

// Appends an element (picture 0 heading, 1 question, 2 loop).
inline std::int16_t AjouterElement(const std::string& court, std::int16_t picture, std::int16_t indent,
                                   std::vector<Modalite> reps = {}, std::int16_t type = 1,
                                   std::int16_t nbMax = 1) {
  using namespace zuzevi;
  namespace mem = platform::memory;
  // Grows the table first, with one spare element past the new one; the reference below stays
  // valid because nothing resizes it afterwards.
  TabQuestions.resize(static_cast<std::size_t>(NbQuestions + 2));
  QuestionQuestionnaire& q = TabQuestions[static_cast<std::size_t>(NbQuestions)];
  q.CodeQuestion = NbQuestions + 100;
  q.LibelleCourt = court;
  q.PictureType = picture;
  q.Indent = indent;
  q.TypeQuestion = type;
  q.NbMaxReponse = nbMax;
  q.NbModalites = static_cast<std::int16_t>(reps.size());
  stx::STRInitialiserTableau(&q.LibellesModalites);
  // Four bytes per code, plus four so that an element without responses still gets a block. GHND
  // memory is movable, so it must be locked to obtain a pointer.
  q.CodesModalites = mem::GlobalAlloc(mem::GHND, reps.size() * 4 + 4);
  void* bloc = mem::GlobalLock(q.CodesModalites);
  for (std::size_t i = 0; i < reps.size(); ++i) {
    stx::STRAjouterChaine(&q.LibellesModalites, VersAnsi(reps[i].libelle));
    stx::VBRemplirVecteurLong(bloc, static_cast<std::int32_t>(i), reps[i].code);
  }
  mem::GlobalUnlock(q.CodesModalites);
  // Returns the index of the new element, then counts it.
  return NbQuestions++;
}

// Numbers the labels from 1, so {"A", "B"} gets codes 1 and 2, ready to pass as the responses of a
// loop.
inline std::vector<Modalite> Iterations(std::vector<std::string> libelles) {
  std::vector<Modalite> r;
  for (std::size_t i = 0; i < libelles.size(); ++i) r.push_back({libelles[i], static_cast<std::int32_t>(i + 1)});
  return r;
}

}  // namespace zuzevitest
