# The lesson side's lists with the real skin on a virtual X screen, at 80%,
# 100% and 150%, saved as PNGs for a person to look at (build-test/test-artifacts/).
# The page also on a laptop screen at exactly 96 DPI, where its fonts keep
# their full size below scale 1.0 and the course detail's texts have less room,
# and on screens too small for the page's sizes at their scale.
if(LUMO_BUILD_TESTS)
  include(LumoScreenshots)
  foreach(program IN ITEMS screenshot_lesson_lists screenshot_lesson_popups
          screenshot_lesson_page)
    set(shot home_frame_${program})
    add_executable(${shot} tests/${program}.cpp)
    target_link_libraries(${shot} PRIVATE home_frame_internal lumo_test_support Qt5::Test)
    set_target_properties(${shot} PROPERTIES
      RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests" BUILD_RPATH "$ORIGIN/../bin")
    set(screens ${LUMO_SCALED_SCREENS})
    if(program STREQUAL "screenshot_lesson_page")
      list(APPEND screens ${LUMO_96DPI_LAPTOP_SCREEN} ${LUMO_CRAMPED_SCREENS} ${LUMO_SMALLEST_SCALED_LAPTOP_SCREEN})
    endif()
    lumo_screenshot_tests(${shot} home_frame ${program}
      "${LUMO_SCREENSHOT_ENVIRONMENT};LUMO_SKIN_FOLDER=${LUMO_PROGRAM_DIR};LUMO_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data;TZ=Asia/Shanghai"
      SCREENS ${screens})
  endforeach()
endif()
