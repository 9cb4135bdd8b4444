#pragma once
// Tones through the sound card: ALSA's default device (which PipeWire and PulseAudio serve on
// desktops), with libasound loaded at run time so that a machine without it needs nothing.

#include <memory>

#include "common/tones/tones.h"

namespace common {

// Null when the library is not there or its default device does not open for playback.
// A tone starts within a few tens of milliseconds, plays on a thread of its own and is cut
// off by stop() or the destruction; a device that fails later reports failed(), and the
// tones it took but never played (takeUnplayed). `library` names the shared object to load;
// tests name a stand-in of their own.
std::unique_ptr<Speaker> openAlsaSpeaker(const char* library = "libasound.so.2");

}  // namespace common
