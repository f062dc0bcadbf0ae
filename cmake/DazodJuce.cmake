# Compile the JUCE modules once into a static library that everything links.
add_library(dazod_juce STATIC)
target_link_libraries(dazod_juce
    PRIVATE
        juce::juce_audio_utils juce::juce_audio_devices juce::juce_audio_formats
        juce::juce_audio_basics juce::juce_audio_processors juce::juce_dsp
        juce::juce_gui_extra juce::juce_gui_basics juce::juce_graphics
        juce::juce_events juce::juce_data_structures juce::juce_core
        juce::juce_osc
    PUBLIC
        juce::juce_recommended_config_flags
        PkgConfig::DAZOD_SYS Threads::Threads ${CMAKE_DL_LIBS} rt)
set(DAZOD_JUCE_DEFS
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    JUCE_STANDALONE_APPLICATION=1
    JUCE_USE_CURL=1
    JUCE_WEB_BROWSER=0
    JUCE_JACK=1
    JUCE_ALSA=1
    JUCE_USE_FLAC=1
    JUCE_USE_OGGVORBIS=1
    JUCE_USE_MP3AUDIOFORMAT=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_USE_XRANDR=1
    JUCE_USE_XINERAMA=1
    JUCE_LOAD_CURL_SYMBOLS_LAZILY=0
    JUCE_APPLICATION_NAME_STRING="Dazod"
    JUCE_APPLICATION_VERSION_STRING="${PROJECT_VERSION}"
    JUCE_MODULE_AVAILABLE_juce_audio_utils=1
    JUCE_MODULE_AVAILABLE_juce_audio_devices=1
    JUCE_MODULE_AVAILABLE_juce_audio_formats=1
    JUCE_MODULE_AVAILABLE_juce_audio_basics=1
    JUCE_MODULE_AVAILABLE_juce_audio_processors=1
    JUCE_MODULE_AVAILABLE_juce_dsp=1
    JUCE_MODULE_AVAILABLE_juce_gui_extra=1
    JUCE_MODULE_AVAILABLE_juce_gui_basics=1
    JUCE_MODULE_AVAILABLE_juce_graphics=1
    JUCE_MODULE_AVAILABLE_juce_events=1
    JUCE_MODULE_AVAILABLE_juce_data_structures=1
    JUCE_MODULE_AVAILABLE_juce_core=1
    JUCE_MODULE_AVAILABLE_juce_osc=1
    )
target_compile_definitions(dazod_juce PUBLIC ${DAZOD_JUCE_DEFS}
    $<$<CONFIG:Debug>:DEBUG=1> $<$<CONFIG:Debug>:_DEBUG=1>
    $<$<NOT:$<CONFIG:Debug>>:NDEBUG=1>)
target_include_directories(dazod_juce PUBLIC ${JUCE_MODULES_DIR})
set_target_properties(dazod_juce PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_compile_options(dazod_juce PRIVATE -w)
