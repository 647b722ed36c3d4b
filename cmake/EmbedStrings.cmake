# cmake -DINPUT=<table.txt> -DOUTPUT=<file.cpp> -DSYMBOL=<name> -P EmbedStrings.cmake
# Embeds a string table as a raw string literal the program registers at start-up.
file(READ "${INPUT}" content)
set(delim "nuvstr")
string(FIND "${content}" ")${delim}\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${INPUT} contains the delimiter )${delim}\"")
endif()
get_filename_component(input_name "${INPUT}" NAME)
file(WRITE "${OUTPUT}.new" "// Generated from ${input_name}; do not edit.\nextern const char* const ${SYMBOL};\nconst char* const ${SYMBOL} = R\"${delim}(${content})${delim}\";\n")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
