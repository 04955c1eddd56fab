# Shared build settings and the one-line test registration.

add_library(melodrix_options INTERFACE)
target_compile_features(melodrix_options INTERFACE cxx_std_20)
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
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock
        melodrix_options)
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
