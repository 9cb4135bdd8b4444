#pragma once
// The POSIX port's own forms of two functions of the platform seam, with the system's
// resource named, so that tests can hand in a stand-in library or a pipe.

#include <memory>

#include "common/console/console_device.h"
#include "common/tones/tones.h"
#include "platform/platform.h"

namespace platform {

// openSoundCard() on a named shared object in place of libasound.so.2: ALSA's default device
// (which PipeWire and PulseAudio serve on desktops), with the library loaded at run time so
// that a machine without it needs nothing.
std::unique_ptr<common::Speaker> openSoundCard(const char* library);

// makeStreamDevice() reading the file descriptor `input` and writing `output`.
std::unique_ptr<common::ConsoleDevice> makeStreamDevice(int input, int output);

}  // namespace platform
