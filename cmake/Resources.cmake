# Everything the editor's web view shows is compiled into the plug-in as the
# BinaryData table: the page, its eleven fonts and JUCE's two front-end files.
# The front-end files are read from the JUCE tree the build uses, so the page
# always talks to the same bridge version as the native side.
set(TAVRO_RESOURCE_DIR "${CMAKE_CURRENT_SOURCE_DIR}/resources")
set(TAVRO_FRONTEND_DIR "${TAVRO_JUCE_DIR}/modules/juce_gui_extra/native/javascript")

set(TAVRO_FONT_FILES
    PressStart2P-Regular.ttf
    VT323-Regular.ttf
    Monoton-Regular.ttf
    UnifrakturMaguntia-Regular.ttf
    SpecialElite-Regular.ttf
    YesevaOne-Regular.ttf
    Orbitron-Bold.ttf
    Limelight-Regular.ttf
    BodoniModa-Italic.ttf
    PinyonScript-Regular.ttf
    Cinzel-Regular.ttf)

# The fonts are served cut down to what each face draws on the page (see
# subset-fonts.py): full fonts would stall the host while the web view loads
# them. fontTools comes with Debian's python3-fonttools, which lives in the
# system interpreter; a python3 of one's own on PATH is used when it has it.
set(TAVRO_FONT_PYTHON "" CACHE FILEPATH "A Python 3 interpreter with fontTools")
if(NOT TAVRO_FONT_PYTHON)
    find_program(tavro_path_python NAMES python3)
    foreach(candidate IN ITEMS "${tavro_path_python}" /usr/bin/python3)
        if(candidate)
            execute_process(COMMAND "${candidate}" -c "import fontTools.subset"
                            RESULT_VARIABLE no_fonttools OUTPUT_QUIET ERROR_QUIET)
            if(NOT no_fonttools)
                set(TAVRO_FONT_PYTHON "${candidate}" CACHE FILEPATH "A Python 3 interpreter with fontTools" FORCE)
                break()
            endif()
        endif()
    endforeach()
endif()
if(NOT TAVRO_FONT_PYTHON)
    message(FATAL_ERROR "No Python 3 with fontTools: run scripts/setup.sh (it installs python3-fonttools)")
endif()

set(TAVRO_FONT_SOURCES ${TAVRO_FONT_FILES})
list(TRANSFORM TAVRO_FONT_SOURCES PREPEND "${TAVRO_RESOURCE_DIR}/fonts/")
set(TAVRO_SUBSET_FONT_DIR "${CMAKE_CURRENT_BINARY_DIR}/fonts")
list(TRANSFORM TAVRO_FONT_FILES PREPEND "${TAVRO_SUBSET_FONT_DIR}/")
set(TAVRO_SUBSET_SCRIPT "${CMAKE_CURRENT_SOURCE_DIR}/cmake/subset-fonts.py")

add_custom_command(
    OUTPUT ${TAVRO_FONT_FILES}
    COMMAND "${TAVRO_FONT_PYTHON}" "${TAVRO_SUBSET_SCRIPT}" "${TAVRO_RESOURCE_DIR}/plugin.html"
            "${TAVRO_SUBSET_FONT_DIR}" ${TAVRO_FONT_SOURCES}
    DEPENDS "${TAVRO_SUBSET_SCRIPT}" "${TAVRO_RESOURCE_DIR}/plugin.html" ${TAVRO_FONT_SOURCES}
    COMMENT "Cutting each of the page's fonts down to what it draws"
    VERBATIM)

juce_add_binary_data(TavroBinaryData
    HEADER_NAME BinaryData.h
    NAMESPACE BinaryData
    SOURCES
        "${TAVRO_RESOURCE_DIR}/plugin.html"
        ${TAVRO_FONT_FILES}
        "${TAVRO_FRONTEND_DIR}/index.js"
        "${TAVRO_FRONTEND_DIR}/check_native_interop.js")

# Private to the shared code; the tests still see BinaryData.h because they
# take Tavro's include directories, which carry this target's interface.
target_link_libraries(Tavro PRIVATE TavroBinaryData)
