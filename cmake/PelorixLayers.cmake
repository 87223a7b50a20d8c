# Nearly all of a layer file's compile time goes to parsing the headers it
# includes, the standard library's above all: the layers are compiled in
# batches of files, one translation unit each, which parses them once per
# batch. This asks each file to be a good neighbour: nothing it declares at
# file scope may clash with another file's, and no "using namespace" of its
# own may reach the files after it. A developer who rebuilds one file often
# turns this off.
option(PELORIX_UNITY_BUILD "Compile each layer in batches of files" ON)

# Puts a layer's files in batches of at most 16. Xlib's headers define macros
# with common names (None, Bool, Status, Success), so the files that include
# them, directly or through the window backing or the window records that
# hold it, are batched only with each other.
function(pelorix_batches target srcs)
  set(x11)
  set(plain)
  foreach(src ${srcs})
    file(STRINGS ${src} xlib REGEX "#include [<\"](X11/|gdk/gdkx|.*WindowBacking\\.h|.*WindowRecords\\.h)")
    if(xlib)
      list(APPEND x11 ${src})
    else()
      list(APPEND plain ${src})
    endif()
  endforeach()
  foreach(kind x11 plain)
    set(index 0)
    foreach(src ${${kind}})
      math(EXPR batch "${index} / 16")
      set_source_files_properties(${src} PROPERTIES UNITY_GROUP "${kind}_${batch}")
      math(EXPR index "${index} + 1")
    endforeach()
  endforeach()
  # Files name their error reports' origin in macros of the same names.
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP
    UNITY_BUILD_CODE_AFTER_INCLUDE "#undef REPORT\n#undef THROW_IF")
  # A batch includes its files, so the compiler takes them for headers and
  # warns that a type of a file's own (anonymous namespace) is a member of a
  # type other files could see; each file is still compiled once.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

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
  if(PELORIX_UNITY_BUILD)
    pelorix_batches(px_${name} "${srcs}")
  endif()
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
