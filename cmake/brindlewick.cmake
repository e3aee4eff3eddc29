include(GoogleTest)

# Embeds a file into `target` as read-only bytes. The symbols `<symbol>` and
# `<symbol>_end` delimit the data; a NUL byte follows it so text can be read
# as a C string. Read them through bw::embedded() in src/platform/embedded.h.
function(bw_embed target symbol file)
  set(asm ${CMAKE_CURRENT_BINARY_DIR}/embed_${symbol}.S)
  file(WRITE ${asm}.in
    "  .section .rodata\n"
    "  .global ${symbol}\n"
    "  .global ${symbol}_end\n"
    "  .balign 16\n"
    "${symbol}:\n"
    "  .incbin \"${file}\"\n"
    "${symbol}_end:\n"
    "  .byte 0\n"
    "  .section .note.GNU-stack,\"\",@progbits\n")
  configure_file(${asm}.in ${asm} COPYONLY)
  target_sources(${target} PRIVATE ${asm})
  set_source_files_properties(${asm} PROPERTIES OBJECT_DEPENDS ${file})
endfunction()

# A GoogleTest executable registered with CTest, one CTest entry per test.
#   bw_add_test(name SOURCES a.cpp b.cpp LIBS bw_x bw_y [GUI])
# GUI tests need a display (make test runs CTest under Xvfb).
function(bw_add_test name)
  cmake_parse_arguments(T "GUI" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    BW_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    BW_TEST_OUTPUT_DIR="${PROJECT_BINARY_DIR}/test-output")
  set(labels unit)
  if(T_GUI)
    set(labels gui)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${labels} TIMEOUT 300)
endfunction()

# A Google Benchmark executable, run by the `bench` target.
#   bw_add_bench(name SOURCES a.cpp LIBS bw_x)
function(bw_add_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/bench)
  target_compile_definitions(${name} PRIVATE BW_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  set_property(GLOBAL APPEND PROPERTY BW_BENCHES ${name})
endfunction()
