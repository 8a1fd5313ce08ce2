# The corvenda package: find_package(corvenda) gives
#   corvenda::corvenda-gen   the command-line host
#   corvenda::corvenda       the plug-in it loads
#   corvenda_generate()      C files generated at build time (CorvendaGenerate.cmake)
# The same file serves an installed corvenda and a build tree (corvenda_DIR
# pointing at it).
include("${CMAKE_CURRENT_LIST_DIR}/corvenda-targets.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/CorvendaGenerate.cmake")
