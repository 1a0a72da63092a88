# The screens around the board: menu, item shop, options and pause, tutorial, story, ranking.
list(APPEND ZIMBLE_GAME_SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/ZimbleHttp.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/ZimbleItem.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/ZimbleOption.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/ZimbleStory.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/ZimbleTutorial.cpp
)
