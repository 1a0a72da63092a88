# Services: no scene graph here; everything else builds on these.
add_library(zimble_engine_services STATIC
    base/log.cpp
    platform/platform_calls.cpp
    platform/language.cpp
    files/file_utils.cpp
    files/json_reader.cpp
    audio/audio_engine.cpp
    audio/mix_output.cpp
    audio/decoded_music.cpp
    audio/mpg123_library.cpp
    audio/mixer_library.cpp
    net/curl_library.cpp
    net/http_client.cpp
    jni/jni_helper.cpp
)
target_include_directories(zimble_engine_services PUBLIC ${PROJECT_SOURCE_DIR} ${JNI_INCLUDE_DIRS})
# libcurl, SDL_mixer and libmpg123 are loaded when first needed (net/curl_library.cpp,
# audio/mixer_library.cpp, audio/mpg123_library.cpp): only their headers at build time.
target_include_directories(zimble_engine_services PUBLIC ${CURL_INCLUDE_DIRS} ${SDL2_MIXER_INCLUDE_DIRS}
                           ${MPG123_INCLUDE_DIRS})
target_link_libraries(zimble_engine_services PUBLIC PkgConfig::JSONCPP PkgConfig::SDL2 Threads::Threads
                      ${CMAKE_DL_LIBS})
