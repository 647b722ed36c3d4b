// The INI text itself, as the profile functions read and write it (bytes in
// the file's code page): section and key names without case, blanks around
// values dropped, quotes around a value dropped, other lines kept.
#pragma once

#include <string>

namespace zuzevi::detail {

std::string LireDansIni(const std::string& contenu, const std::string& section, const std::string& cle,
                        const std::string& defaut);
std::string EcrireDansIni(const std::string& contenu, const std::string& section, const std::string& cle,
                          const std::string& valeur);

}  // namespace zuzevi::detail
