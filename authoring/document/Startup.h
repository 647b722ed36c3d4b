// What start-up does before any window: the vendor key, the string tables,
// the .qes reader; and the saveas: conversion, which never needs a display.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace duvodi {

void InitStartupCore();

// Runs a command-line conversion when the arguments (after the program's
// name) ask for one: the exit code, 0 when the target was written. Nothing
// when no conversion was asked.
std::optional<int> RunCommandLineConversion(const std::vector<std::string>& args);

}  // namespace duvodi
