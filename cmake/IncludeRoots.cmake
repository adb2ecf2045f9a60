# Headers are included by their folder, "driver/CardOps.h". Each folder is
# reachable only through an include root of its own that holds that one
# folder, and a library hands its root on to whatever links it: a target
# sees the folders of what it links and nothing else, so a lower layer that
# includes an upper one, or a target that includes a library it does not
# link, fails to compile.
function(kx_include_root target scope folder)
  set(root ${PROJECT_BINARY_DIR}/include-roots/${folder})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  target_include_directories(${target} ${scope} ${root})
endfunction()
