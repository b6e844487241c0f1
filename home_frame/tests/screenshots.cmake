# The lesson side's lists with the real skin on a virtual X screen, at 100%
# and 150%, saved as PNGs for a person to look at (build-test/test-artifacts/).
if(LUMO_BUILD_TESTS)
  foreach(program IN ITEMS screenshot_lesson_lists screenshot_lesson_popups
          screenshot_lesson_page)
    set(shot home_frame_${program})
    add_executable(${shot} tests/${program}.cpp)
    target_link_libraries(${shot} PRIVATE home_frame_internal lumo_test_support Qt5::Test)
    set_target_properties(${shot} PROPERTIES
      RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests" BUILD_RPATH "$ORIGIN/../bin")
    foreach(screen IN ITEMS "100 1920x1080 96" "150 2560x1440 144")
      separate_arguments(screen)
      list(GET screen 0 percent)
      list(GET screen 1 resolution)
      list(GET screen 2 dpi)
      add_test(NAME ${shot}_${percent}
        COMMAND xvfb-run -a -s "-screen 0 ${resolution}x24 -dpi ${dpi}" $<TARGET_FILE:${shot}>
        WORKING_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
      # As for the widget kit's screenshots: strict string checks trip over
      # libxkbcommon-x11, and nothing here draws with GL.
      set_tests_properties(${shot}_${percent} PROPERTIES
        LABELS home_frame RUN_SERIAL TRUE TIMEOUT ${LUMO_TEST_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=xcb;QT_XCB_GL_INTEGRATION=none;ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=0:detect_stack_use_after_return=1;LUMO_SKIN_FOLDER=${LUMO_PROGRAM_DIR};LUMO_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data;TZ=Asia/Shanghai;LUMO_SCREENSHOT=${CMAKE_BINARY_DIR}/test-artifacts/${program}_${percent}.png")
    endforeach()
  endforeach()
endif()
