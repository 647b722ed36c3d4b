// The small fixture questionnaire of the tests.
#pragma once

#include "nuvcmn/Questionnaire.h"

#include <string>
#include <string_view>

// Index: kind, shortcut, level
//  0 chapter  CH1 1
//  1 closed   Q1  2   (3 responses, semi-open with one answer, don't know)
//  2 loop     B1  2   (table loop, 2 items)
//  3 numeric  Q2  3
//  4 open     Q3  3
//  5 loop     B2  3   (iteration loop)
//  6 closed   Q4  4   (multiple)
//  7 date     Q5  1
CQuestionnaire MakeFixture();

// A questionnaire of `questions` closed questions with `responses` responses each.
CQuestionnaire MakeLargeQuestionnaire(int questions, int responses);

// What the tests compare: a questionnaire's XML and archive bytes, and whole files.
std::string Xml(const CQuestionnaire& q, bool withScreens = true);
std::string Archive(CQuestionnaire& q);
std::string Slurp(const std::string& path);
void Spit(const std::string& path, std::string_view bytes);
