# Profile, localised text and the common helpers. The platform bridge's functions are only
# declared here (jni/ZimbleJni.h): jni/ serves them on Android, desktop/bridge/ on Linux.
list(APPEND ZIMBLE_GAME_SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/ZimbleAnimation.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/ZimbleCommon.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/ZimbleLanguage.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/ZimbleUser.cpp
)
