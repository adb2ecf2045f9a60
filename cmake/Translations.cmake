# A window library's English translation: its .ts is kept beside the sources;
# the host's lrelease (Debian's qt6-l10n-tools, which a cross build uses too)
# makes its .qm at build time, built into TARGET as the resource
# :/i18n/NAME.qm. After a change of the windows' texts,
#   cmake --build --preset asan --target UPDATE_TARGET
# brings the .ts up to date from the SOURCES folders (new texts come in
# unfinished).
find_program(KX_LRELEASE NAMES lrelease lrelease-qt6 HINTS /usr/lib/qt6/bin REQUIRED)
find_program(KX_LUPDATE NAMES lupdate lupdate-qt6 HINTS /usr/lib/qt6/bin)

function(kx_english_translation target name update_target)
  set(ts ${CMAKE_CURRENT_SOURCE_DIR}/${name}.ts)
  set(qm ${CMAKE_CURRENT_BINARY_DIR}/${name}.qm)
  add_custom_command(OUTPUT ${qm}
    COMMAND ${KX_LRELEASE} -silent ${ts} -qm ${qm}
    DEPENDS ${ts}
    COMMENT "Compiling the English translation ${name}")
  qt_add_resources(${target} ${target}_translation PREFIX /i18n BASE ${CMAKE_CURRENT_BINARY_DIR} FILES ${qm})
  if(KX_LUPDATE)
    add_custom_target(${update_target}
      COMMAND ${KX_LUPDATE} -silent -locations none -no-obsolete -I ${PROJECT_SOURCE_DIR} ${ARGN} -ts ${ts}
      VERBATIM)
  endif()
endfunction()
