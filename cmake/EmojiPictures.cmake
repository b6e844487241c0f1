# The emoji pictures of the chat views and the emoji picker are drawn at build
# time from Debian's colour emoji font (fonts-noto-color-emoji) by a small Qt
# tool, one PNG per row of tools/emoji_render/emoji_glyphs.tsv, into the
# program folder's resources/ui/skin/Emoji/Emoji/.

find_file(LUMO_EMOJI_FONT NotoColorEmoji.ttf
  PATHS /usr/share/fonts/truetype/noto
  NO_DEFAULT_PATH)
if(NOT LUMO_EMOJI_FONT)
  message(FATAL_ERROR "NotoColorEmoji.ttf is missing: run scripts/install-deps.sh (fonts-noto-color-emoji)")
endif()

set(emoji_table "${CMAKE_SOURCE_DIR}/tools/emoji_render/emoji_glyphs.tsv")
set(emoji_folder "${LUMO_PROGRAM_DIR}/resources/ui/skin/Emoji/Emoji")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${emoji_table}")

file(STRINGS "${emoji_table}" emoji_rows ENCODING UTF-8 REGEX "^[^#]")
set(emoji_pictures)
foreach(row IN LISTS emoji_rows)
  string(REGEX MATCH "^[^\t]+" picture "${row}")
  list(APPEND emoji_pictures "${emoji_folder}/${picture}")
endforeach()

add_executable(emoji_render tools/emoji_render/main.cpp)
target_link_libraries(emoji_render PRIVATE Qt5::Gui)
set_target_properties(emoji_render PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tools")

# The font library keeps caches for the life of the process; a sanitized
# build must not count them as leaks of the tool.
add_custom_command(
  OUTPUT ${emoji_pictures}
  COMMAND ${CMAKE_COMMAND} -E make_directory "${LUMO_TOOL_RUNTIME_DIR}"
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ${LUMO_TOOL_ENVIRONMENT}
          $<TARGET_FILE:emoji_render> "${LUMO_EMOJI_FONT}" "${emoji_table}" "${emoji_folder}"
  DEPENDS emoji_render "${emoji_table}" "${LUMO_EMOJI_FONT}"
  COMMENT "Drawing the emoji pictures"
  VERBATIM)
add_custom_target(emoji_pictures ALL DEPENDS ${emoji_pictures})
