# The Windows resources of each program: the icon, rendered from
# packaging/kx4160-test.svg at build time, a version resource and an
# application manifest. Included once the programs' targets exist.
find_program(KX_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(KX_ICOTOOL icotool REQUIRED)

set(kx_res_dir ${PROJECT_BINARY_DIR}/windows-resources)
set(kx_svg ${PROJECT_SOURCE_DIR}/packaging/kx4160-test.svg)
set(kx_ico ${kx_res_dir}/kx4160-test.ico)

# The sizes Explorer and the title bar pick from; 256 px is kept as PNG
# inside the .ico, as Windows expects it.
set(kx_pngs)
set(kx_render)
foreach(size 16 32 48 256)
  set(png ${kx_res_dir}/icon-${size}.png)
  list(APPEND kx_pngs ${png})
  list(APPEND kx_render COMMAND ${KX_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${kx_svg})
endforeach()
list(GET kx_pngs 3 kx_png256)
list(REMOVE_AT kx_pngs 3)
add_custom_command(OUTPUT ${kx_ico}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${kx_res_dir}
  ${kx_render}
  COMMAND ${KX_ICOTOOL} -c -o ${kx_ico} ${kx_pngs} -r ${kx_png256}
  DEPENDS ${kx_svg}
  COMMENT "Making the Windows icon")
add_custom_target(kx_windows_icon DEPENDS ${kx_ico})

# The programs' version, MAJOR.MINOR.BUILD (cmake/WindowsVersion.cmake), as
# text, as the manifest's four fields and as the binary version's numbers.
set(KX_RC_VERSION ${KX_VERSION})
set(KX_RC_VERSION4 ${KX_VERSION}.0)
string(REPLACE "." "," KX_RC_VERSION_COMMAS "${KX_RC_VERSION4}")
set(KX_RC_ICON ${kx_ico})

# target: a program's target; the descriptions of its version resource.
function(kx_windows_resources target english chinese)
  if(NOT TARGET ${target})
    return()
  endif()
  set(KX_RC_NAME ${target})
  set(KX_RC_FILE ${target}.exe)
  set(KX_RC_DESCRIPTION_EN "${english}")
  set(KX_RC_DESCRIPTION_ZH "${chinese}")
  set(KX_RC_MANIFEST ${kx_res_dir}/${target}.manifest)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/kx4160.manifest.in ${KX_RC_MANIFEST} @ONLY)
  set(rc ${kx_res_dir}/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/kx4160.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  # windres reports no dependencies: the icon and the manifest are named here.
  set_source_files_properties(${rc} TARGET_DIRECTORY ${target}
    PROPERTIES OBJECT_DEPENDS "${kx_ico};${KX_RC_MANIFEST}")
  add_dependencies(${target} kx_windows_icon)
endfunction()

kx_windows_resources(kx4160-test "KX4160 PCI data-acquisition card test program" "KX4160 PCI 数据采集卡测试程序")
kx_windows_resources(kx4160-station "KX4160 production line test station" "KX4160 生产测试工位")
kx_windows_resources(kx4160-check "KX4160 card pass/fail check" "KX4160 板卡自动测试（通过/不通过）")
kx_windows_resources(kx4160-results "Yield, history, Pareto and trends of the KX4160 results store"
                     "KX4160 测试结果存储的合格率、历史、不合格原因排列和趋势")
kx_windows_resources(kx4160-wincheck "Check of the KX4160 maker's libraries" "KX4160 厂家驱动程序库检查")
