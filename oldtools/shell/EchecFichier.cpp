#include "oldtools/shell/EchecFichier.h"

#include <unistd.h>

#include "oldtools/shell/Textes.h"
#include "platform/jet/Error.h"
#include "platform/strings/StringTable.h"

namespace zuzevi {

namespace err = platform::jet::err;

namespace {

int Texte(int numero) {
  switch (numero) {
    case 3218:  // locked
    case 3260:
    case 3006:  // opened exclusively
    case 3008:
    case 3009:
    case 3211:
    case 3212:
    case err::FileInUse:
      return 5007;
    case 3026:  // disk full
      return 5009;
    case err::ReadOnly:
      return 5010;
    case err::CannotOpenDatabase:
    case err::UnrecognizedFormat:
    case err::InputTableNotFound:
    case err::ItemNotFound:
    case err::TooFewParameters:
    case err::ConversionError:
    case err::DataTypeMismatch:
    case err::TypeMismatch:
    case err::InvalidUseOfNull:
      return 5006;
    default:
      return 5001;
  }
}

int Numero(const std::exception& e) {
  const auto* j = dynamic_cast<const platform::jet::JetError*>(&e);
  return j ? j->Number() : 0;
}

}  // namespace

std::string TexteEchecFichier(const std::string& chemin, int numero, const std::string& detail) {
  int texte = Texte(numero);
  // The layer gives one number for a file it cannot open and one it may
  // not read.
  if (texte == 5006 && numero == err::CannotOpenDatabase && access(chemin.c_str(), F_OK) == 0 &&
      access(chemin.c_str(), R_OK) != 0)
    texte = 5008;
  return FormaterTexteRessource(static_cast<std::int16_t>(texte), {{"|1", chemin}, {"|2", detail}});
}

bool EstEchecEcriture(const std::exception& e) {
  const int texte = Texte(Numero(e));
  return texte == 5007 || texte == 5009 || texte == 5010;
}

std::string TexteEchecFichier(const std::string& chemin, const std::exception& e) {
  // The layer's own text in the program's language: a French sentence
  // quotes no English.
  const auto* j = dynamic_cast<const platform::jet::JetError*>(&e);
  const bool french = platform::strings::GetLanguage() != platform::strings::kLangEnglish;
  return TexteEchecFichier(chemin, Numero(e), j && french ? platform::jet::texts::FrenchDescription(*j) : e.what());
}

}  // namespace zuzevi
