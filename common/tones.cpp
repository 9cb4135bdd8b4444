/*
 * The clock reads zero, and sleeping, sounding and cutting off return at once without effect.
 */
#include "common/tones.h"

namespace common {

Nanoseconds SteadyClock::now() { return {}; }
void SteadyClock::sleepUntil(Nanoseconds) {}
Tones::Tones(Clock& clock, Speaker& speaker, Timing timing)
    : clock_(clock), speaker_(speaker), timing_(timing) {}
void Tones::tone(int, double) {}
void Tones::cutOff() {}

}  // namespace common
