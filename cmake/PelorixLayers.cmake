# One static library per layer, made from every .cpp below the layer's folder.
# New files are picked up without editing the build (CONFIGURE_DEPENDS).
function(pelorix_layer name folder)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  # A program's entry point lives in an entry/ folder and is linked by the program only.
  list(FILTER srcs EXCLUDE REGEX "/(entry|tools)/")
  if(NOT srcs)
    set(srcs ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(px_${name} STATIC ${srcs})
  # The tests link the layers as one shared library (tests/CMakeLists.txt).
  set_target_properties(px_${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_include_directories(px_${name} PUBLIC ${CMAKE_SOURCE_DIR})
  # Half of a layer file's compile time goes to parsing the standard library.
  # Under clang each layer parses it once, into a header it precompiles. GCC 12
  # loses the system-header mark of what it precompiled and then reports the
  # standard library's own false -Warray-bounds, so it parses as before.
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_precompile_headers(px_${name} PRIVATE <algorithm> <cerrno> <climits> <cmath> <cstdio>
      <cstdlib> <cstring> <functional> <map> <memory> <set> <string> <unordered_map> <utility>
      <vector>)
  endif()
  if(NOT name STREQUAL "platform")
    target_link_libraries(px_${name} PUBLIC px_platform)
    # Only platform/ may include system library headers.
  endif()
endfunction()

# Each folder platform/tools/NAME/ is a small command-line program NAME.
function(pelorix_tools)
  file(GLOB tooldirs CONFIGURE_DEPENDS LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/platform/tools/*)
  foreach(dir ${tooldirs})
    if(IS_DIRECTORY ${dir})
      get_filename_component(tool ${dir} NAME)
      file(GLOB toolsrcs CONFIGURE_DEPENDS ${dir}/*.cpp)
      if(toolsrcs)
        add_executable(${tool} ${toolsrcs})
        target_link_libraries(${tool} PRIVATE px_all)
        set_target_properties(${tool} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
      endif()
    endif()
  endforeach()
endfunction()
