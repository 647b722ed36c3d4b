// The bundled sample survey for tests: the file the demo opens, read back,
// and a quota over it. Tests of any program link nuv_sample_fixture.
#pragma once

#include <memory>
#include <string>

#include "samples/CoffeeSurvey.h"

class CQuestionnaire;

namespace nuvtest {

// samples/cafe.qex of the checkout (found through NUV_SOURCE_DIR, as CTest
// sets it); empty when the checkout is not known.
std::string BundledSamplePath();

// The bundled sample read as a program reads it; null with `error` set when
// it cannot be read.
std::unique_ptr<CQuestionnaire> LoadBundledSample(std::string& error);

}  // namespace nuvtest
