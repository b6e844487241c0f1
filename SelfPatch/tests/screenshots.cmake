# The updater's window on a virtual X screen during a download and after a
# failure, saved as a PNG for a person to look at (build-test/test-artifacts/).
if(LUMO_BUILD_TESTS)
  set(shot SelfPatch_screenshot_update)
  add_executable(${shot} tests/screenshot_update.cpp)
  target_link_libraries(${shot} PRIVATE SelfPatch_internal lumo_test_support Qt5::Test)
  set_target_properties(${shot} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests" BUILD_RPATH "$ORIGIN/../bin")
  add_test(NAME ${shot}
    COMMAND xvfb-run -a -s "-screen 0 1280x800x24 -dpi 96" $<TARGET_FILE:${shot}>
    WORKING_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
  set_tests_properties(${shot} PROPERTIES
    LABELS "SelfPatch;x11" RUN_SERIAL TRUE TIMEOUT ${LUMO_TEST_TIMEOUT}
    ENVIRONMENT "${LUMO_X11_TEST_ENVIRONMENT};LUMO_SCREENSHOT=${CMAKE_BINARY_DIR}/test-artifacts/self_patch_window.png")
endif()
