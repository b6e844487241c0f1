# The sign-in tests script the web engine's test backend (shared with the
# engine library the page loads) and reach the real engine library through the
# program folder.
if(LUMO_BUILD_TESTS)
  foreach(test IN ITEMS tst_third_login tst_third_login_engine tst_login_manager tst_home_frame)
    if(TARGET home_frame_${test})
      target_link_libraries(home_frame_${test} PRIVATE wke_backend)
      add_dependencies(home_frame_${test} wke)
    endif()
  endforeach()
endif()

# Chromium's own threads make the leak checker fail at exit; the engine test
# runs without it (the address and undefined-behaviour checks stay on).
if(LUMO_BUILD_TESTS AND TEST home_frame_tst_third_login_engine)
  set_property(TEST home_frame_tst_third_login_engine APPEND PROPERTY ENVIRONMENT
    "ASAN_OPTIONS=detect_leaks=0:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1")
endif()

# The sign-in pages in the host window on a virtual X screen at 100% and 150%.
if(LUMO_BUILD_TESTS)
  set(shot home_frame_screenshot_sign_in)
  add_executable(${shot} tests/screenshot_sign_in.cpp)
  target_link_libraries(${shot} PRIVATE home_frame_internal lumo_test_support wke_backend Qt5::Test)
  add_dependencies(${shot} wke)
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
    set_tests_properties(${shot}_${percent} PROPERTIES
      LABELS home_frame RUN_SERIAL TRUE TIMEOUT 120
      ENVIRONMENT "QT_QPA_PLATFORM=xcb;QT_XCB_GL_INTEGRATION=none;ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=0:detect_stack_use_after_return=1;LUMO_SKIN_FOLDER=${LUMO_PROGRAM_DIR};LUMO_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data;LUMO_SCREENSHOT=${CMAKE_BINARY_DIR}/test-artifacts/sign_in_${percent}.png")
  endforeach()
endif()
