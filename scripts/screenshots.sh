#!/usr/bin/env bash
# Renders the main window, every tab of the settings dialog, the scan windows, the camera windows,
# the fingerprint notice, the label editor's windows and the label designer to
# <build>/screenshots/*.png on a virtual X display, so a person can look at them. Run after
# building (build/test, the test script's folder, by default).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/test}
cmake --build "$build" --target gui_screenshots_test acquisition_screenshots_test \
  test_webcam_capturas labeleditor_screenshots_test
for teste in gui/gui_screenshots_test acquisition/acquisition_screenshots_test \
  webcam/test_webcam_capturas labeleditor/labeleditor_screenshots_test; do
  QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" "$build/tests/$teste"
done
echo "pictures in $build/screenshots/"
