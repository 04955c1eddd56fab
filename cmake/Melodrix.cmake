# Shared build settings and the one-line test registration.

add_library(melodrix_options INTERFACE)
target_compile_features(melodrix_options INTERFACE cxx_std_20)
# Includes are rooted at the tree ("player/lyrics/midi_track_walk.h"), so each shows its layer.
target_include_directories(melodrix_options INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_options(melodrix_options INTERFACE
    $<$<CXX_COMPILER_ID:GNU,Clang>:-Wall -Wextra -Wpedantic -Wno-missing-field-initializers>
    $<$<BOOL:${MELODRIX_WERROR}>:-Werror>)
if(MELODRIX_SANITIZE)
    target_compile_options(melodrix_options INTERFACE
        -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(melodrix_options INTERFACE -fsanitize=address,undefined)
endif()

# melodrix_add_test(NAME name SOURCES a.cpp ... LIBS lib ... [LABEL unit|gui|e2e])
# One gtest executable registered with CTest under its label. gui tests run offscreen.
function(melodrix_add_test)
    cmake_parse_arguments(T "" "NAME;LABEL" "SOURCES;LIBS" ${ARGN})
    if(NOT MELODRIX_BUILD_TESTS)
        return()
    endif()
    if(NOT T_LABEL)
        set(T_LABEL unit)
    endif()
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} melodrix_test_support GTest::gtest
        GTest::gtest_main GTest::gmock melodrix_options)
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    set_tests_properties(${T_NAME} PROPERTIES LABELS ${T_LABEL} TIMEOUT 600
        ENVIRONMENT "MELODRIX_SOURCE_DIR=${PROJECT_SOURCE_DIR};MELODRIX_BINARY_DIR=${PROJECT_BINARY_DIR}")
    if(T_LABEL STREQUAL "gui")
        set_property(TEST ${T_NAME} APPEND PROPERTY ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    endif()
endfunction()

# melodrix_add_test_helper(TEST test NAME exe DEFINE MACRO SOURCES ... LIBS ...)
# A small program that a test starts as a child process; the test learns its path from MACRO.
function(melodrix_add_test_helper)
    cmake_parse_arguments(H "" "TEST;NAME;DEFINE" "SOURCES;LIBS" ${ARGN})
    if(NOT MELODRIX_BUILD_TESTS)
        return()
    endif()
    add_executable(${H_NAME} ${H_SOURCES})
    target_link_libraries(${H_NAME} PRIVATE ${H_LIBS} melodrix_options)
    target_compile_definitions(${H_TEST} PRIVATE ${H_DEFINE}="$<TARGET_FILE:${H_NAME}>")
    add_dependencies(${H_TEST} ${H_NAME})
endfunction()

# melodrix_add_e2e_test(NAME name SCRIPT script.sh [SCREEN 1280x1024] [TIMEOUT s] [ARGS ...])
# An end-to-end script run on a fresh Xvfb server (24-bit screen, 1280x1024 unless SCREEN),
# label e2e. Left out where tests are off or xvfb-run is missing.
function(melodrix_add_e2e_test)
    cmake_parse_arguments(E "" "NAME;SCRIPT;SCREEN;TIMEOUT" "ARGS" ${ARGN})
    if(NOT MELODRIX_BUILD_TESTS)
        return()
    endif()
    find_program(XVFB_RUN xvfb-run)
    if(NOT XVFB_RUN)
        return()
    endif()
    if(NOT E_SCREEN)
        set(E_SCREEN 1280x1024)
    endif()
    if(NOT E_TIMEOUT)
        set(E_TIMEOUT 120)
    endif()
    add_test(NAME ${E_NAME}
        COMMAND ${XVFB_RUN} -a -s "-screen 0 ${E_SCREEN}x24"
                ${CMAKE_CURRENT_SOURCE_DIR}/${E_SCRIPT} ${E_ARGS})
    set_tests_properties(${E_NAME} PROPERTIES LABELS e2e TIMEOUT ${E_TIMEOUT})
endfunction()
