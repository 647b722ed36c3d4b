// What the shell's tests share: a settings file and a locale of their own,
// and the module's state put back between tests.
#pragma once

#include <clocale>
#include <cstdlib>
#include <string>

#include "nuvsai/Questionnaire.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/Reglages.h"
#include "platform/ui/testing/TestSupport.h"

namespace zuzevitest {

// The numeric locale the regional constants read, for one scope.
class CLocaleNumerique {
 public:
  explicit CLocaleNumerique(const char* nom) {
    if (const char* v = std::getenv("LC_ALL")) m_avant = v, m_avait = true;
    ::setenv("LC_ALL", nom, 1);
  }
  ~CLocaleNumerique() {
    if (m_avait) ::setenv("LC_ALL", m_avant.c_str(), 1);
    else ::unsetenv("LC_ALL");
  }

 private:
  std::string m_avant;
  bool m_avait = false;
};

// A fresh module: empty questionnaire, point separator, own NUVRA.INI.
class CModule {
 public:
  CModule() {
    Reset();
    zuzevi::DefinirCheminFichierIni(m_dossier.File("NUVRA.INI"));
  }
  ~CModule() {
    Reset();
    zuzevi::DefinirCheminFichierIni("");
  }
  const nuvtest::CTempFolder& Dossier() const { return m_dossier; }
  std::string Ini() const { return m_dossier.File("NUVRA.INI"); }

 private:
  static void Reset() {
    zuzevi::ViderQuestionnaire();
    zuzevi::TabFiltres.clear();
    zuzevi::NbFiltres = 0;
    zuzevi::CodeQuestionMax = zuzevi::CodeModaliteMax = 0;
    zuzevi::EstReponseMaj = 0;
    zuzevi::VersionMajeure = zuzevi::VersionMineure = 0;
    zuzevi::EstBaseUtilisee = 0;
    zuzevi::CheminBaseEnquete.clear();
    zuzevi::SeparateurDecimal = ".";
  }
  nuvtest::CTempFolder m_dossier;
};

}  // namespace zuzevitest
