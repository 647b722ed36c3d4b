// CProfil lives with the study, whose computed variables keep one.
#pragma once

#include "analysis/study/Profil.h"
