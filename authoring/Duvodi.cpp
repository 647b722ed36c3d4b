// Duvodi, the questionnaire authoring program.
#include <wx/app.h>

#include <string>
#include <vector>

#include "authoring/shell/app/DesignApp.h"
#include "authoring/document/Startup.h"

wxIMPLEMENT_APP_NO_MAIN(duvodi::CDesignApp);

int main(int argc, char** argv) {
  // A saveas: conversion ends before any window, so it needs no display.
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (const auto code = duvodi::RunCommandLineConversion(args)) return *code;
  return wxEntry(argc, argv);
}
