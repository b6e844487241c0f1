# The conversation window with three conversations and a page of every kind
# of message, and the close hint, on a virtual X screen at 80%, 100% and 150%,
# saved as PNGs for a person to look at (build-test/test-artifacts/).
include(LumoScreenshots)
lumo_add_screenshot(talk_panel tests/screenshot_talk_panel.cpp
  SCREENS ${LUMO_SCALED_SCREENS})
