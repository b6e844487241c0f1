# The teacher's synthetic video drawn into a native window on a virtual X
# screen, saved as a PNG for a person to look at (build-test/test-artifacts/).
if(LUMO_BUILD_TESTS)
  set(shot stream_resi_screenshot_live_video)
  add_executable(${shot} tests/screenshot_live_video.cpp)
  target_link_libraries(${shot} PRIVATE stream_resi_internal lumo_test_support ilive journal_core Qt5::Widgets)
  target_include_directories(${shot} PRIVATE "${CMAKE_SOURCE_DIR}/av_engine/tests")
  set_target_properties(${shot} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests" BUILD_RPATH "$ORIGIN/../bin")
  lumo_check_windows_on_screen(${shot})
  add_test(NAME ${shot}
    COMMAND ${LUMO_VIRTUAL_SCREEN} "-screen 0 1280x1024x24" $<TARGET_FILE:${shot}>
    WORKING_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
  set_tests_properties(${shot} PROPERTIES
    LABELS "stream_resi;x11" RUN_SERIAL TRUE TIMEOUT ${LUMO_TEST_TIMEOUT}
    ENVIRONMENT "${LUMO_X11_TEST_ENVIRONMENT};LUMO_SCREENSHOT=${CMAKE_BINARY_DIR}/test-artifacts/live_video_player.png")
endif()

# The GStreamer backend against the RTSP media server on 127.0.0.1, under
# their own label, with the leak checker on: what GStreamer keeps for the
# whole process is named in scripts/lsan.supp. The program's log goes to the
# test's output too, which CTest shows when the test fails.
if(LUMO_BUILD_TESTS AND TARGET lumo_media_server)
  set(integration stream_resi_tst_video_server)
  add_executable(${integration} tests/integration/tst_video_server.cpp)
  target_link_libraries(${integration} PRIVATE stream_resi_internal lumo_test_support ilive journal_core
    Qt5::Widgets Qt5::Network Qt5::Test PkgConfig::GST)
  target_include_directories(${integration} PRIVATE "${CMAKE_SOURCE_DIR}/av_engine/tests"
    "${CMAKE_SOURCE_DIR}/platform/ilive/tests")
  set_target_properties(${integration} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests" BUILD_RPATH "$ORIGIN/../bin")
  add_dependencies(${integration} lumo_media_server)
  add_test(NAME ${integration}
    COMMAND ${LUMO_VIRTUAL_SCREEN} "-screen 0 1280x1024x24" $<TARGET_FILE:${integration}>
    WORKING_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
  set_tests_properties(${integration} PROPERTIES
    LABELS "video_server;x11" RUN_SERIAL TRUE TIMEOUT ${LUMO_TEST_TIMEOUT}
    ENVIRONMENT "${LUMO_X11_TEST_ENVIRONMENT};LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/scripts/lsan.supp:print_suppressions=0;LUMO_SCREENSHOT=${CMAKE_BINARY_DIR}/test-artifacts/live_video_rtsp.png;LUMO_LOG_STDERR=1")
endif()
