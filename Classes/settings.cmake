# Build settings: link addresses, the support address, the ranking endpoint and the package
# identifier. They are compiled into ZimbleSettings.h in the build tree.
set(ZIMBLE_FACEBOOK_URL "https://www.facebook.com/zimblegames" CACHE STRING "Social page 1")
set(ZIMBLE_WEIBO_URL "https://weibo.com/zimblegames" CACHE STRING "Social page 2")
set(ZIMBLE_MOREGAMES_HOST "https://games.zimble.com" CACHE STRING "More-games catalogue host")
set(ZIMBLE_MOREGAMES_TAG "zimble" CACHE STRING "This game's tag in the more-games catalogue")
set(ZIMBLE_STORE_HOST "https://play.google.com" CACHE STRING "App store host")
set(ZIMBLE_PACKAGE_ID "com.zimble.game" CACHE STRING "The app's package identifier")
set(ZIMBLE_SUPPORT_ADDRESS "support@zimble.com" CACHE STRING "Support mail address")
set(ZIMBLE_RANKING_URL "" CACHE STRING "Ranking service endpoint (empty: scores are not posted)")

# Each value lands in a C string: refuse quotes, backslashes, spaces and control characters.
foreach(setting FACEBOOK_URL WEIBO_URL MOREGAMES_HOST MOREGAMES_TAG STORE_HOST PACKAGE_ID
        SUPPORT_ADDRESS RANKING_URL)
    if(ZIMBLE_${setting} MATCHES "[\"\\\\ \t\r\n]")
        message(FATAL_ERROR "ZIMBLE_${setting} holds a quote, backslash or blank: ${ZIMBLE_${setting}}")
    endif()
endforeach()
set(ZIMBLE_SETTINGS_DIR "${CMAKE_CURRENT_BINARY_DIR}/settings")
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/ZimbleSettings.h.in
    ${ZIMBLE_SETTINGS_DIR}/Classes/ZimbleSettings.h @ONLY)
