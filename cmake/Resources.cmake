# Compiles the files listed in resources/resources.txt into the program as byte
# tables keyed by their resource number. Each line of the list is
# "NUMBER FILE" (FILE relative to resources/); '#' starts a comment.
set(ZANDORO_RESOURCE_LIST ${PROJECT_SOURCE_DIR}/resources/resources.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ZANDORO_RESOURCE_LIST})

set(_asm "")
set(_decl "")
set(_rows "")
set(ZANDORO_RESOURCE_FILES "")
if(EXISTS ${ZANDORO_RESOURCE_LIST})
  file(STRINGS ${ZANDORO_RESOURCE_LIST} _lines)
  foreach(_line IN LISTS _lines)
    string(REGEX REPLACE "#.*$" "" _line "${_line}")
    string(STRIP "${_line}" _line)
    if(_line STREQUAL "")
      continue()
    endif()
    separate_arguments(_parts UNIX_COMMAND "${_line}")
    list(GET _parts 0 _id)
    list(GET _parts 1 _name)
    set(_file ${PROJECT_SOURCE_DIR}/resources/${_name})
    if(NOT EXISTS ${_file})
      message(FATAL_ERROR "resource ${_id}: ${_file} is missing")
    endif()
    list(APPEND ZANDORO_RESOURCE_FILES ${_file})
    string(APPEND _asm
      "    .section .rodata.zandoro_res_${_id},\"a\"\n"
      "    .balign 16\n"
      "    .globl zandoro_res_${_id}_begin\n"
      "zandoro_res_${_id}_begin:\n"
      "    .incbin \"${_file}\"\n"
      "    .globl zandoro_res_${_id}_end\n"
      "zandoro_res_${_id}_end:\n"
      "    .byte 0\n")
    string(APPEND _decl "extern \"C\" const unsigned char zandoro_res_${_id}_begin[];\nextern \"C\" const unsigned char zandoro_res_${_id}_end[];\n")
    string(APPEND _rows "    {${_id}, zandoro_res_${_id}_begin, zandoro_res_${_id}_end},\n")
  endforeach()
endif()
string(APPEND _asm "    .section .note.GNU-stack,\"\",@progbits\n")

set(ZANDORO_RESOURCE_ASM ${PROJECT_BINARY_DIR}/generated/zandoro_resources.S)
set(ZANDORO_RESOURCE_CPP ${PROJECT_BINARY_DIR}/generated/zandoro_resources.cpp)
file(CONFIGURE OUTPUT ${ZANDORO_RESOURCE_ASM} CONTENT "${_asm}")
file(CONFIGURE OUTPUT ${ZANDORO_RESOURCE_CPP} CONTENT
"// Generated from resources/resources.txt.
#include \"util/ResourceTable.h\"

${_decl}
namespace {
struct Row { int id; const unsigned char* begin; const unsigned char* end; };
const Row kRows[] = {
${_rows}    {0, nullptr, nullptr},
};
}

namespace util {
std::span<const unsigned char> FindResource(int id)
{
    for (const Row& row : kRows) {
        if (row.begin != nullptr && row.id == id)
            return {row.begin, static_cast<std::size_t>(row.end - row.begin)};
    }
    return {};
}
}
")
# The assembler re-reads the files when they change.
set_source_files_properties(${ZANDORO_RESOURCE_ASM} PROPERTIES OBJECT_DEPENDS "${ZANDORO_RESOURCE_FILES}")
