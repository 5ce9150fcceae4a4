# zoetra_add_plugin(<name> SOURCES ... [OUTPUT_DIR dir] [LIBS ...] [INSTALL])
# A plug-in: a MODULE library lib<name>.so with hidden symbols except its entry points, carrying
# its own copy of the file functions and of the whole-file writer.
function(zoetra_add_plugin name)
  cmake_parse_arguments(P "INSTALL" "OUTPUT_DIR" "SOURCES;LIBS" ${ARGN})
  if(NOT P_OUTPUT_DIR)
    set(P_OUTPUT_DIR "${ZOETRA_MODULE_OUTPUT_DIR}")
  endif()
  add_library(${name} MODULE ${P_SOURCES} "${PROJECT_SOURCE_DIR}/plugins/filter_functions/filter_functions.cpp"
    "${PROJECT_SOURCE_DIR}/plugins/filter_functions/whole_file.cpp")
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/plugins/filter_functions")
  target_compile_definitions(${name} PRIVATE ZOETRA_PLUGIN)
  target_link_libraries(${name} PRIVATE zoetra_api ${P_LIBS})
  set_target_properties(${name} PROPERTIES
    PREFIX "lib"
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LIBRARY_OUTPUT_DIRECTORY "${P_OUTPUT_DIR}")
  # Keep the C++ runtime's and any static library's symbols out of the export table.
  target_link_options(${name} PRIVATE "LINKER:--exclude-libs,ALL")
  if(P_INSTALL)
    install(TARGETS ${name} LIBRARY DESTINATION modules)
  endif()
endfunction()
