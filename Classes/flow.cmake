# Clearing and refill, special pieces, scoring, the game flow, the combo display and the summary.
list(APPEND ZIMBLE_GAME_SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/ZimbleCombo.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/ZimbleSceneClear.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/ZimbleSceneFlow.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/ZimbleSceneScore.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/ZimbleSceneBlasts.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/ZimbleSummary.cpp
)
