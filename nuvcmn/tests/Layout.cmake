# Run with -DCXX=<compiler> -DROOT=<checkout> -DWORK=<scratch folder>.
# 1. A file outside nuvcmn, seeing only the public include root, cannot
#    include an internal header.
# 2. A file that includes only Questionnaire.h depends on none of the later
#    parts' headers, so touching Ecran.h rebuilds nothing of it.
file(MAKE_DIRECTORY ${WORK})
foreach(header Captions ModelSerialize TextForm QuestionnaireModel)
  file(WRITE ${WORK}/outside_${header}.cpp "#include \"nuvcmn/${header}.h\"\n")
  execute_process(COMMAND ${CXX} -std=c++20 -fsyntax-only -I${ROOT} ${WORK}/outside_${header}.cpp
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  if(rc EQUAL 0)
    message(FATAL_ERROR "an outside file includes the internal header ${header}.h")
  endif()
endforeach()
file(WRITE ${WORK}/only_questionnaire.cpp "#include \"nuvcmn/Questionnaire.h\"\nint main() { CQuestionnaire q; return q.GetNbreQuestion(); }\n")
execute_process(COMMAND ${CXX} -std=c++20 -MM -I${ROOT} ${WORK}/only_questionnaire.cpp
                RESULT_VARIABLE rc OUTPUT_VARIABLE deps ERROR_VARIABLE errors)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "Questionnaire.h alone does not compile: ${errors}")
endif()
foreach(header Ecran Element Filtre InternetOptions InternetTheme MediaResource KvxObject ScreenGroup
               GenerationSettings ResponseBlock Markup ArchiveVersion)
  if(deps MATCHES "nuvcmn/${header}\\.h")
    message(FATAL_ERROR "Questionnaire.h pulls in ${header}.h")
  endif()
endforeach()
