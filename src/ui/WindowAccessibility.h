#pragma once

namespace quorvel {

// The program's own windows built on plain widgets (the settings, DXCC and map windows) and its
// popovers are announced to screen readers as windows with their titles: a window as a frame,
// a popover as a dialog. Without this a plain widget window is an unnamed pane. Installing
// twice is harmless.
void installWindowAccessibility();

} // namespace quorvel
