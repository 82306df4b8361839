# tavro_add_test(NAME <program> SOURCES <file>... [SERIAL])
#
# A test program over the plug-in's shared code: the listed sources plus the
# shared support layer (TAVRO_TEST_SUPPORT, which also holds the main), linked
# with GoogleTest. Its tests are found when CTest runs them; SERIAL keeps
# them from running alongside any other test.
function(tavro_add_test)
    cmake_parse_arguments(PARSE_ARGV 0 arg "SERIAL" "NAME" "SOURCES")
    if(NOT arg_NAME)
        message(FATAL_ERROR "tavro_add_test: NAME is missing")
    endif()
    if(NOT arg_SOURCES)
        message(FATAL_ERROR "tavro_add_test(${arg_NAME}): no SOURCES given")
    endif()
    if(arg_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "tavro_add_test(${arg_NAME}): unexpected arguments ${arg_UNPARSED_ARGUMENTS}")
    endif()

    add_executable(${arg_NAME} ${arg_SOURCES} ${TAVRO_TEST_SUPPORT})
    target_include_directories(${arg_NAME} PRIVATE "${TAVRO_TEST_SUPPORT_DIR}")
    target_link_libraries(${arg_NAME} PRIVATE tavro_shared GTest::gtest GTest::gmock juce::juce_recommended_warning_flags)
    target_compile_definitions(${arg_NAME} PRIVATE
        TAVRO_VST3_BUNDLE="${TAVRO_VST3_BUNDLE}"
        TAVRO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        TAVRO_BINARY_DIR="${PROJECT_BINARY_DIR}")

    set(properties TIMEOUT 300)
    if(arg_SERIAL)
        list(APPEND properties RUN_SERIAL TRUE)
    endif()
    gtest_discover_tests(${arg_NAME} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()
