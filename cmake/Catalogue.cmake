# The catalogue of the texts a person reads in the Qt-free programs: each
# text is written in English in the sources and marked KX_TEXT("..."); each
# language other than English is one po/LANGUAGE.po (GNU gettext's format,
# the English as msgid). At build time xgettext extracts the marked texts and
# cmake/catalogue.py turns the .po files into a C++ table, on every platform
# the same way: no libintl, no file to find at run time. A marked text a
# language lacks, an empty or fuzzy translation, or a translation with other
# {name} places than its English stops the build.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(KX_XGETTEXT xgettext REQUIRED)

# The C++ table of the .po files given, as ${output}, a source of the target
# that defines ${namespace}::kCatalogues. MARKED_FROM: the sources whose
# marked texts every language must have.
function(kx_catalogue_source output namespace)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "PO;MARKED_FROM")
  set(marked_options)
  set(marked_depends)
  if(arg_MARKED_FROM)
    get_filename_component(name ${output} NAME_WE)
    set(list ${CMAKE_CURRENT_BINARY_DIR}/${name}-sources.txt)
    set(pot ${CMAKE_CURRENT_BINARY_DIR}/${name}.pot)
    set(relative)
    foreach(source IN LISTS arg_MARKED_FROM)
      file(RELATIVE_PATH r ${PROJECT_SOURCE_DIR} ${source})
      list(APPEND relative ${r})
    endforeach()
    list(SORT relative)
    list(JOIN relative "\n" lines)
    file(CONFIGURE OUTPUT ${list} CONTENT "${lines}\n")
    add_custom_command(OUTPUT ${pot}
      COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/catalogue.py --extract ${pot} ${PROJECT_SOURCE_DIR}
              ${list} ${KX_XGETTEXT}
      DEPENDS ${arg_MARKED_FROM} ${list} ${PROJECT_SOURCE_DIR}/cmake/catalogue.py
      COMMENT "Extracting the marked texts"
      VERBATIM)
    set(marked_options --marked ${pot})
    set(marked_depends ${pot})
  endif()
  add_custom_command(OUTPUT ${output}
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/catalogue.py --output ${output}
            --namespace ${namespace} ${marked_options} ${arg_PO}
    DEPENDS ${PROJECT_SOURCE_DIR}/cmake/catalogue.py ${arg_PO} ${marked_depends}
    COMMENT "Making the catalogue of ${namespace}"
    VERBATIM)
endfunction()

# Every source of the Qt-free programs, where the marked texts are.
function(kx_qt_free_sources out)
  set(sources)
  foreach(folder common driver check wincheck standin store results)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp ${PROJECT_SOURCE_DIR}/${folder}/*.h)
    list(APPEND sources ${found})
  endforeach()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()
