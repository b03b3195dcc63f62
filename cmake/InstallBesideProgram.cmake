# Run after each link of `kelda`: the default kelda.ini goes beside the program
# only when none is there, so the player's own settings are never replaced.
# The help page is the program's own and is always refreshed.
if(NOT EXISTS "${TARGET_DIR}/kelda.ini")
  file(COPY "${SOURCE_DIR}/config/kelda.ini" DESTINATION "${TARGET_DIR}")
endif()
file(COPY "${SOURCE_DIR}/docs/kelda.html" DESTINATION "${TARGET_DIR}/docs")
