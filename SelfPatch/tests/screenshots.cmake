# The updater's window on a virtual X screen during a download and after a
# failure, saved as PNGs for a person to look at (build-test/test-artifacts/):
# on a desktop at 96 DPI, on the laptops whose desktops set 120 and 144 DPI,
# and at 200 %, where its point-sized texts are largest.
if(LUMO_BUILD_TESTS)
  set(shot SelfPatch_screenshot_update)
  add_executable(${shot} tests/screenshot_update.cpp)
  target_link_libraries(${shot} PRIVATE SelfPatch_internal lumo_test_support Qt5::Test)
  set_target_properties(${shot} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests" BUILD_RPATH "$ORIGIN/../bin")
  include(LumoScreenshots)
  lumo_screenshot_tests(${shot} SelfPatch self_patch_window "${LUMO_X11_TEST_ENVIRONMENT}"
    SCREENS "100 1280x800 96" ${LUMO_TEXT_DPI_LAPTOP_SCREENS} ${LUMO_200_SCREEN})
endif()
