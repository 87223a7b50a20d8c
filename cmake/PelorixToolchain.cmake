# How the code is compiled and linked, chosen so that a clean build and test
# run stays short on a small machine.
include(CheckLinkerFlag)

# Linking is most of an incremental build's time: use lld (or mold) when the
# compiler can drive it. GNU ld stays the fallback.
option(PELORIX_FAST_LINKER "Link with mold or lld when available" ON)
if(PELORIX_FAST_LINKER)
  foreach(linker mold lld)
    check_linker_flag(CXX "-fuse-ld=${linker}" PX_HAVE_LINKER_${linker})
    if(PX_HAVE_LINKER_${linker})
      add_link_options("-fuse-ld=${linker}")
      break()
    endif()
  endforeach()
endif()

# Line tables are enough for backtraces and sanitizer reports, and cost a
# fraction of full debug information in compiling and linking. A developer
# who steps through variables in a debugger turns this on.
option(PELORIX_FULL_DEBUG_INFO "Full debug information (-g) instead of line tables (-g1)" OFF)
if(NOT PELORIX_FULL_DEBUG_INFO)
  foreach(lang C CXX)
    foreach(config DEBUG RELWITHDEBINFO)
      string(REGEX REPLACE "(^| )-g( |$)" "\\1-g1\\2" CMAKE_${lang}_FLAGS_${config}
                           "${CMAKE_${lang}_FLAGS_${config}}")
    endforeach()
  endforeach()
endif()

# The fuzz build (scripts/fuzz): every file is instrumented for libFuzzer and
# checked by AddressSanitizer and UndefinedBehaviorSanitizer; the targets
# link libFuzzer's own main.
option(PELORIX_FUZZ "Build the libFuzzer targets in fuzz/ (clang only)" OFF)
if(PELORIX_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "The fuzz targets need clang (CXX=clang++ CC=clang).")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Each function and object in a section of its own, and the linker leaves out
# those nothing calls: a start maps the executable's code page by page, and
# dead code between the live functions spreads them over more pages. The
# sanitizer and fuzz builds, which only test, are left as they were.
set(PX_STARTUP_ORDER ${CMAKE_SOURCE_DIR}/cmake/startup-order.txt)
if(NOT PELORIX_SANITIZE AND NOT PELORIX_FUZZ)
  add_compile_options(-ffunction-sections -fdata-sections)
  add_link_options(-Wl,--gc-sections -Wl,-z,keep-text-section-prefix)
  # The functions a start runs, first and together (lld): the rest of the
  # code is then never mapped unless it runs. The list comes from a profile
  # of a start (benchmarks/startup-order.sh); functions it names that no
  # longer exist are passed over.
  if(PX_HAVE_LINKER_lld)
    add_link_options(-Wl,--symbol-ordering-file=${PX_STARTUP_ORDER} -Wl,--no-warn-symbol-ordering)
  endif()
endif()

# Relative relocations packed (DT_RELR) where the linker and the C library
# take them: the loader then reads a few kilobytes instead of the 200 KB of
# full relocation records a position-independent program of this size has,
# pages that stayed resident for the whole run. Tried on a small program
# first, since the loader of an older C library refuses a packed program.
if(PX_HAVE_LINKER_lld AND NOT PELORIX_SANITIZE AND NOT PELORIX_FUZZ)
  set(PX_RELR_FLAGS -Wl,--pack-dyn-relocs=relr)
  set(PX_RELR_PROBE ${CMAKE_BINARY_DIR}/CMakeFiles/relr-probe.c)
  file(WRITE ${PX_RELR_PROBE} "static int (*volatile pick)(void);\n"
    "static int zero(void) { return 0; }\n"
    "int main(void) { pick = zero; return pick(); }\n")
  try_run(PX_RELR_RUNS PX_RELR_BUILDS ${CMAKE_BINARY_DIR}/relr-probe
    SOURCES ${PX_RELR_PROBE} ${CMAKE_SOURCE_DIR}/cmake/PackedRelocations.c
    LINK_OPTIONS -fuse-ld=lld ${PX_RELR_FLAGS})
  if(PX_RELR_BUILDS AND PX_RELR_RUNS EQUAL 0)
    set(PX_PACKED_RELOCATIONS ON)
  endif()
endif()
