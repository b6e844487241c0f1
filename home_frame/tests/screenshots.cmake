# The lesson side's lists with the real skin on a virtual X screen, at 80%,
# 100% and 150%, saved as PNGs for a person to look at (build-test/test-artifacts/).
if(LUMO_BUILD_TESTS)
  include(LumoScreenshots)
  foreach(program IN ITEMS screenshot_lesson_lists screenshot_lesson_popups
          screenshot_lesson_page)
    set(shot home_frame_${program})
    add_executable(${shot} tests/${program}.cpp)
    target_link_libraries(${shot} PRIVATE home_frame_internal lumo_test_support Qt5::Test)
    set_target_properties(${shot} PROPERTIES
      RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests" BUILD_RPATH "$ORIGIN/../bin")
    lumo_screenshot_tests(${shot} home_frame ${program}
      "${LUMO_SCREENSHOT_ENVIRONMENT};LUMO_SKIN_FOLDER=${LUMO_PROGRAM_DIR};LUMO_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data;TZ=Asia/Shanghai")
  endforeach()
endif()
