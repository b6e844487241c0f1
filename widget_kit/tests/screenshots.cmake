# The message box with the real skin on a virtual X screen, at 100% and 150%,
# saved as PNGs for a person to look at (build-test/test-artifacts/). Xvfb has
# no compositing manager, so each scale runs twice: as it is (the box must come
# out opaque) and with the test itself owning the compositing manager's
# selection (the box keeps its translucent shadow).
if(LUMO_BUILD_TESTS)
  set(shot widget_kit_screenshot_base_tip_window)
  add_executable(${shot} tests/screenshot_base_tip_window.cpp)
  target_link_libraries(${shot} PRIVATE widget_kit_internal lumo_test_support Qt5::Test PkgConfig::XCB)
  set_target_properties(${shot} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests" BUILD_RPATH "$ORIGIN/../bin")
  foreach(screen IN ITEMS "100 1920x1080 96 1" "150 2560x1440 144 1.5")
    separate_arguments(screen)
    list(GET screen 0 percent)
    list(GET screen 1 resolution)
    list(GET screen 2 dpi)
    list(GET screen 3 factor)
    foreach(mode IN ITEMS opaque composited)
      set(claim 0)
      if(mode STREQUAL "composited")
        set(claim 1)
      endif()
      add_test(NAME ${shot}_${percent}_${mode}
        COMMAND xvfb-run -a -s "-screen 0 ${resolution}x24 -dpi ${dpi}" $<TARGET_FILE:${shot}>
        WORKING_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
      set_tests_properties(${shot}_${percent}_${mode} PROPERTIES
        LABELS widget_kit RUN_SERIAL TRUE TIMEOUT ${LUMO_TEST_TIMEOUT}
        ENVIRONMENT "${LUMO_X11_TEST_ENVIRONMENT};LUMO_SKIN_FOLDER=${LUMO_PROGRAM_DIR};LUMO_EXPECTED_SCALE=${factor};LUMO_CLAIM_COMPOSITOR=${claim};LUMO_SCREENSHOT=${CMAKE_BINARY_DIR}/test-artifacts/base_tip_window_${percent}_${mode}.png")
    endforeach()
  endforeach()
endif()
