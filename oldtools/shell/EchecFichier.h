// The message for a file this program cannot open or write: its case
// (damaged or not a survey, in use by another program, no permission, disk
// full, read-only) told apart by the database layer's error number, the
// file named, and the layer's own words only as a detail in parentheses.
#pragma once

#include <exception>
#include <string>

namespace zuzevi {

std::string TexteEchecFichier(const std::string& chemin, int numero, const std::string& detail);
// The number of a layer error; 0 for any other exception.
std::string TexteEchecFichier(const std::string& chemin, const std::exception& e);
// A failure to write: a lock another program holds, a read-only file or a
// full disk.
bool EstEchecEcriture(const std::exception& e);

}  // namespace zuzevi
