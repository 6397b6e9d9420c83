/*
 * Registers RecordingController with the class system as a ui::ViewController subclass, with no
 * properties or actions added.
 */
#include "tests/platform/ui/Recorder.h"

CORE_DEFINE_CLASS(uitest::RecordingController, ui::ViewController)
