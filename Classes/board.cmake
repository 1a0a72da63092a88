# The application, the screens, the game scene and its pieces.
list(APPEND ZIMBLE_GAME_SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/GameApplication.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/ZimbleCoor.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/ZimbleCursor.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/ZimbleHead.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/ZimbleMenu.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/ZimbleRandom.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/ZimbleRankLayer.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/ZimbleScene.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/ZimbleSceneBoard.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/ZimbleSceneDump.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/ZimbleSceneHint.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/ZimbleSceneLines.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/ZimbleSceneMoves.cpp
)
