# A whole lesson, end to end: the classroom wired to the chat room on the IM
# test backend and to the live video on the video test backend, as the client
# wires them. Its own test program, since it links the IM and video layers
# that the classroom library itself never uses.
if(LUMO_BUILD_TESTS)
  set(lesson_test lecture_hall_tst_lesson_end_to_end)
  add_executable(${lesson_test}
    tests/lesson/tst_lesson_end_to_end.cpp tests/lesson/lesson_wiring.cpp tests/lesson/lesson_wiring.h)
  target_include_directories(${lesson_test} PRIVATE tests)
  target_link_libraries(${lesson_test} PRIVATE lecture_hall_internal msg_bridge_internal nim_backend stream_resi
    ilive lumo_test_support Qt5::Test)
  set_target_properties(${lesson_test} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests"
    BUILD_RPATH "$ORIGIN/../bin")
  add_dependencies(${lesson_test} nim nim_chatroom)
  add_test(NAME ${lesson_test} COMMAND ${lesson_test} WORKING_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
  set_tests_properties(${lesson_test} PROPERTIES
    LABELS lecture_hall
    TIMEOUT ${LUMO_TEST_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LUMO_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data;LUMO_SKIN_FOLDER=${LUMO_PROGRAM_DIR}")
endif()
