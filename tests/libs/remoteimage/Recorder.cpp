/*
 * Gives the fixture's Recorder its class registration, with core::Object as its base.
 */
#include "tests/libs/remoteimage/RemoteImageTest.h"

CORE_DEFINE_CLASS(remoteimagetest::Recorder, core::Object)
