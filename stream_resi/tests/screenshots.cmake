# The teacher's synthetic video drawn into a native window on a virtual X
# screen, saved as a PNG for a person to look at (build-test/test-artifacts/).
if(LUMO_BUILD_TESTS)
  set(shot stream_resi_screenshot_live_video)
  add_executable(${shot} tests/screenshot_live_video.cpp)
  target_link_libraries(${shot} PRIVATE stream_resi_internal lumo_test_support ilive journal_core Qt5::Widgets)
  target_include_directories(${shot} PRIVATE "${CMAKE_SOURCE_DIR}/av_engine/tests")
  set_target_properties(${shot} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests" BUILD_RPATH "$ORIGIN/../bin")
  add_test(NAME ${shot}
    COMMAND xvfb-run -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:${shot}>
    WORKING_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
  # As for the other screenshots: libxkbcommon-x11's strndup() use upsets
  # strict string checks, and nothing here draws with GL.
  set_tests_properties(${shot} PROPERTIES
    LABELS stream_resi RUN_SERIAL TRUE TIMEOUT 120
    ENVIRONMENT "QT_QPA_PLATFORM=xcb;QT_XCB_GL_INTEGRATION=none;ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=0:detect_stack_use_after_return=1;LUMO_SCREENSHOT=${CMAKE_BINARY_DIR}/test-artifacts/live_video_player.png")
endif()
