// NuvraTools' string table (texts by number, French and English), for every
// subsystem of the program: the batch reads the engines' refusals through it.
#pragma once

#include <string>
#include <vector>

namespace nuvratools {

// The program's string table, registered once.
void RegisterToolsStrings();
// The text of `id` with its %s and %d filled in order.
std::string ToolsText(unsigned id, const std::vector<std::string>& args = {});
// `text` with its %s and %d filled in order by `args`.
std::string FillArguments(const std::string& text, const std::vector<std::string>& args);

}  // namespace nuvratools
