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
list(TRANSFORM TAVRO_FONT_FILES PREPEND "${TAVRO_RESOURCE_DIR}/fonts/")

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
