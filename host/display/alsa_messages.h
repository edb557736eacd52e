// ALSA writes its own complaints (no card, an unknown PCM) to stderr while SDL probes
// for a sound device; a saver that finds no sound says so once, in its own words.
#pragma once

namespace host::display {

// Sends ALSA's messages nowhere, where the library is installed; harmless where not.
void silenceAlsaMessages();

}  // namespace host::display
