#pragma once

// av_engine's process-wide state as its own tests see it.

#include "av_render_state.h"

#include <memory>

namespace av_engine_state {

// The render state, or null before the first call / after releaseSDK.
AVRenderState *renderState();

// Every render state made from now on (and the current one) draws through
// this presenter; null goes back to the default choice.
void usePresenter(std::shared_ptr<FramePresenter> presenter);

} // namespace av_engine_state
