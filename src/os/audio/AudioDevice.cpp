/*
 * Picks and opens the audio output. AudioOptionsFromValue turns a setting string into
 * AudioDeviceOptions, and AudioOptionsFromEnvironment reads that string from QUILLORY_AUDIO.
 * AudioCreateDevice opens the backend the options name. When realTime is set on a backend other
 * than SDL, it wraps the device in AudioPacedDevice so that a thread of its own advances it.
 */
#include "os/audio/AudioDevice.h"

#include <cstdlib>
#include <cstring>

#include "os/audio/AudioLog.h"
#include "os/audio/AudioPacedDevice.h"
#include "os/audio/null/AudioNullDevice.h"
#include "os/audio/sdl/AudioSdlDevice.h"
#include "os/audio/wav/AudioWavDevice.h"

AudioDeviceOptions AudioOptionsFromValue(const char* value)
{
    AudioDeviceOptions options;
    // Unset, empty or "sdl" all return the default-constructed options. Any unrecognised value,
    // including "wav:" with nothing after it, is logged and returns the same options.
    if (!value || !*value || strcmp(value, "sdl") == 0)
        return options;
    if (strcmp(value, "null") == 0) {
        options.backend = AudioBackend::Null;
        options.realTime = true;
    } else if (strcmp(value, "none") == 0) {
        options.backend = AudioBackend::None;
    } else if (strncmp(value, "wav:", 4) == 0 && value[4]) {
        options.backend = AudioBackend::Wav;
        options.wavPath = value + 4;
        options.realTime = true;
    } else {
        AudioLog("QUILLORY_AUDIO=\"%s\" is not sdl, null, none or wav:<path>; using sdl", value);
    }
    return options;
}

AudioDeviceOptions AudioOptionsFromEnvironment()
{
    return AudioOptionsFromValue(getenv("QUILLORY_AUDIO"));
}

AudioResult AudioCreateDevice(const AudioDeviceOptions& options, std::unique_ptr<AudioDevice>* device)
{
    if (!device)
        return AudioResult::InvalidParam;
    // The output is cleared first, so every return other than Ok leaves it null.
    device->reset();
    switch (options.backend) {
    case AudioBackend::None:
        AudioLog("Audio output is off");
        return AudioResult::NoDevice;
    case AudioBackend::Null:
        *device = std::make_unique<AudioNullDevice>();
        break;
    case AudioBackend::Wav:
        *device = AudioWavDevice::Open(options.wavPath);
        break;
    case AudioBackend::Sdl:
        *device = AudioSdlDevice::Open();
        break;
    }
    if (!*device)
        return AudioResult::NoDevice;
    if (options.realTime && options.backend != AudioBackend::Sdl) {
        // Without its pacing the device would never move: no device then.
        *device = AudioPacedDevice::Open(std::move(*device));
        if (!*device)
            return AudioResult::NoDevice;
    }
    return AudioResult::Ok;
}
