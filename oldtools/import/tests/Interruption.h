// An import run in a child killed with SIGKILL later at each round (the last
// round lets it end): the target must then hold its old bytes or a whole
// new survey, which `verifier` checks.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/files/Files.h"

namespace zuzevitest {

inline void TuerPendantImport(const std::string& cible, int tours, int pasMs, const std::function<bool()>& importer,
                              const std::function<void(int tour)>& verifier) {
  int anciennes = 0, nouvelles = 0;
  for (int tour = 0; tour < tours; ++tour) {
    ASSERT_TRUE(platform::files::WriteFileAtomic(cible, "ancienne"));
    pid_t enfant = fork();
    ASSERT_GE(enfant, 0);
    if (enfant == 0) _exit(importer() ? 0 : 1);
    const auto debut = std::chrono::steady_clock::now();
    const bool dernier = tour == tours - 1;
    int etat = 0;
    bool fini = false;
    while (!fini && (dernier || std::chrono::steady_clock::now() - debut < std::chrono::milliseconds(tour * pasMs))) {
      fini = waitpid(enfant, &etat, WNOHANG) == enfant;
      if (std::chrono::steady_clock::now() - debut > std::chrono::seconds(60)) break;
    }
    if (!fini) {
      kill(enfant, SIGKILL);
      waitpid(enfant, &etat, 0);
    }
    std::string contenu;
    ASSERT_TRUE(platform::files::ReadFile(cible, contenu));
    if (contenu == "ancienne") {
      ++anciennes;
      continue;
    }
    ++nouvelles;
    verifier(tour);
  }
  std::printf("killed runs: %d left the old target, %d the new one\n", anciennes, nouvelles);
  EXPECT_GE(nouvelles, 1);
}

}  // namespace zuzevitest
