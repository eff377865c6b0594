# Build settings shared by every library, test binary and benchmark: build
# types, sanitizers, internal assertions and unity batches. Each CMakeLists
# calls quorvexia_target(<target>) once its sources and source properties are
# set (see docs/architecture.md, "Build speed").

# ---- build types -----------------------------------------------------------------
# Test (the default): optimised enough for the tests, no debug info; what
#   ./test.sh and a plain `cmake -B build` build. The test binaries' own
#   sources are not optimised at all (quorvexia_target(... TESTS)): they run
#   each line a few times, and leaving out the optimiser saves a fifth of
#   their compile time; the libraries they test keep -O1.
# Release: ./run.sh and the benchmarks.
# RelWithDebInfo: Release with full debug info, for profiling and gdb.
# All three compute bit-identical results: -ffp-contract=off and never
# -ffast-math (set in the top-level CMakeLists), and -O0, -O1 and -O2 differ only
# in how fast the same IEEE operations run.
set(CMAKE_CXX_FLAGS_TEST "-O1 -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -g -DNDEBUG")
if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE Test CACHE STRING "Test, Release or RelWithDebInfo" FORCE)
endif()
# Debian's packages ship one configuration (None, or RelWithDebInfo for
# simdjson); the Test build type links against whichever there is.
set(CMAKE_MAP_IMPORTED_CONFIG_TEST "None;Release;RelWithDebInfo;")

# ---- internal assertions ---------------------------------------------------------
# QUORVEXIA_ASSERT (engine/util/assert.hpp) checks internal preconditions in
# the Test build type and in sanitizer builds; Release compiles it away.
add_compile_definitions($<$<CONFIG:Test>:QUORVEXIA_ASSERTIONS>)

# ---- sanitizers ------------------------------------------------------------------
# QUORVEXIA_SANITIZE=address,undefined or thread instruments every target
# (./test.sh --sanitize); the standard library checks its own preconditions
# as well (_GLIBCXX_ASSERTIONS), and functions compiled per instruction set
# keep only their default (QUORVEXIA_SANITIZED, engine/util/target_clones.hpp).
# g++'s "undefined" leaves out float-to-integer conversions out of range
# (float-cast-overflow), which outside numbers reach easily; it is added here.
set(QUORVEXIA_SANITIZE "" CACHE STRING "Sanitizers for every target: address,undefined or thread")
if(QUORVEXIA_SANITIZE)
  set(_sanitizers ${QUORVEXIA_SANITIZE})
  if(_sanitizers MATCHES "(^|,)undefined(,|$)")
    string(APPEND _sanitizers ",float-cast-overflow")
  endif()
  add_compile_options(-fsanitize=${_sanitizers} -fno-sanitize-recover=all -fno-omit-frame-pointer -g1)
  add_link_options(-fsanitize=${_sanitizers})
  add_compile_definitions(_GLIBCXX_ASSERTIONS QUORVEXIA_ASSERTIONS QUORVEXIA_SANITIZED)
endif()

# ---- unity batches ---------------------------------------------------------------
# Files of one folder are compiled together, at most QUORVEXIA_UNITY_BATCH at
# a time and split evenly (20 files make two batches of 10, not 16 and 4), so
# shared headers are parsed once per batch instead of once per file. The
# headers of the show thread, the test framework and the engine model cost
# about as much to parse as eight of the files that include them, so a batch
# of 16 spends most of its time on its own files. A batch includes its files
# by their path below the repository, so a clone in another folder produces
# the same batch files and reuses ccache's results.
option(QUORVEXIA_UNITY "Compile each folder's sources in batches" ON)
set(QUORVEXIA_UNITY_BATCH 16 CACHE STRING "Most source files per unity batch")

# Replaces the target's .cpp files by generated batch files. Files with their
# own compile options, definitions, flags or include folders, or with
# SKIP_UNITY_BUILD_INCLUSION, stay on their own.
function(_quorvexia_unity target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  # A folder named in the target's QUORVEXIA_UNITY_GROUPS batches the files
  # of all its subfolders together, except the subfolders named in
  # QUORVEXIA_UNITY_APART (light files that a heavy batch would slow down).
  get_target_property(unity_groups ${target} QUORVEXIA_UNITY_GROUPS)
  get_target_property(unity_apart ${target} QUORVEXIA_UNITY_APART)
  if(NOT unity_groups)
    set(unity_groups "")
  endif()
  if(NOT unity_apart)
    set(unity_apart "")
  endif()
  set(folders "")
  foreach(src IN LISTS sources)
    if(NOT src MATCHES "\\.cpp$")
      continue()
    endif()
    get_filename_component(path "${src}" ABSOLUTE BASE_DIR "${source_dir}")
    set(own_settings FALSE)
    foreach(property COMPILE_OPTIONS COMPILE_DEFINITIONS COMPILE_FLAGS INCLUDE_DIRECTORIES SKIP_UNITY_BUILD_INCLUSION)
      get_source_file_property(value "${path}" ${property})
      if(value)
        set(own_settings TRUE)
      endif()
    endforeach()
    if(own_settings)
      continue()
    endif()
    file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}" "${path}")
    get_filename_component(folder "${rel}" DIRECTORY)
    foreach(group IN LISTS unity_groups)
      if(folder MATCHES "^${group}/" AND NOT folder IN_LIST unity_apart)
        set(folder "${group}")
      endif()
    endforeach()
    string(MAKE_C_IDENTIFIER "${folder}" key)
    if(NOT DEFINED files_${key})
      list(APPEND folders ${key})
    endif()
    list(APPEND files_${key} "${rel}")
    list(APPEND batched "${path}")
  endforeach()

  set(generated "")
  foreach(key IN LISTS folders)
    list(SORT files_${key})
    set(index 0)
    set(count 0)
    set(content "")
    list(LENGTH files_${key} total)
    # The fewest batches of at most QUORVEXIA_UNITY_BATCH files, the first
    # ones one file larger where the files do not divide evenly.
    math(EXPR batches "(${total} + ${QUORVEXIA_UNITY_BATCH} - 1) / ${QUORVEXIA_UNITY_BATCH}")
    math(EXPR size "${total} / ${batches}")
    math(EXPR larger "${total} % ${batches}")
    foreach(rel IN LISTS files_${key})
      string(APPEND content "#include \"${rel}\"\n")
      math(EXPR count "${count} + 1")
      math(EXPR total "${total} - 1")
      set(limit ${size})
      if(index LESS larger)
        math(EXPR limit "${size} + 1")
      endif()
      if(count EQUAL limit OR total EQUAL 0)
        set(out "${CMAKE_CURRENT_BINARY_DIR}/unity/${target}/${key}_${index}.cpp")
        file(CONFIGURE OUTPUT "${out}" CONTENT "// Generated by CMake: one unity batch of ${target}.\n${content}" @ONLY)
        list(APPEND generated "${out}")
        math(EXPR index "${index} + 1")
        set(count 0)
        set(content "")
      endif()
    endforeach()
  endforeach()

  if(generated)
    set_source_files_properties(${batched} PROPERTIES HEADER_FILE_ONLY ON)
    target_sources(${target} PRIVATE ${generated})
    # The batches include their files by repository path.
    target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}")
  endif()
endfunction()

# The settings every Quorvexia target takes: call once per library, test
# binary and benchmark, after its sources and their properties are set; a test
# binary passes TESTS.
function(quorvexia_target target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "TESTS" "" "")
  if(arg_TESTS)
    target_compile_options(${target} PRIVATE $<$<CONFIG:Test>:-O0>)
  endif()
  # The Test build of the project's own code has no warnings and keeps none:
  # a warning fails it. Not in sanitizer builds, whose instrumentation
  # changes what the compiler's flow analysis reports.
  if(NOT QUORVEXIA_SANITIZE)
    target_compile_options(${target} PRIVATE $<$<AND:$<CONFIG:Test>,$<COMPILE_LANGUAGE:CXX>>:-Werror>)
  endif()
  if(QUORVEXIA_UNITY)
    _quorvexia_unity(${target})
  endif()
endfunction()
