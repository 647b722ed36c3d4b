# cmake -DINPUT=<file> -DOUTPUT=<file.cpp> -DRES_ID=<n> -DRES_TYPE=<n> -P EmbedResource.cmake
# Writes the file's bytes as an array that registers itself as a resource of
# the program. A zero follows the bytes (not counted), so an empty file still
# makes an array and a text can be read in place.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# Sixteen bytes a line (CMake's expressions have no counted repeats).
string(REPEAT "0x..," 16 line)
string(REGEX REPLACE "(${line})" "\\1\n    " bytes "${bytes}")
get_filename_component(input_name "${INPUT}" NAME)
file(WRITE "${OUTPUT}.new"
  "// Generated from ${input_name}; do not edit.\n"
  "#include \"campaign/shell/ModuleResources.h\"\n\n"
  "namespace {\n"
  "const unsigned char kBytes[] = {\n    ${bytes}0x00};\n"
  "[[maybe_unused]] const bool kRegistered = tide::RegisterModuleResource(${RES_ID}u, ${RES_TYPE}u, kBytes, ${size}u);\n"
  "}  // namespace\n")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
