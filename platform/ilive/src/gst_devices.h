#pragma once

// Microphones, speakers and cameras as GStreamer's device providers list them,
// with ids that stay the same from run to run, so an id handed out by a list
// can later pick the same device to open.

#include <gst/gst.h>

#include <string>
#include <vector>

namespace ilive {

struct ListedDevice
{
    std::string id;
    std::string name;
    GstDevice *device = nullptr; // one reference, owned by the list
    std::string desktopId;       // the desktop's device list's id of it, or empty
};

// Owns the references of its devices.
class DeviceList
{
public:
    DeviceList() = default;
    DeviceList(const DeviceList &) = delete;
    DeviceList &operator=(const DeviceList &) = delete;
    ~DeviceList();

    std::vector<ListedDevice> entries;

    // A new reference to the device with that id (its own, or the one the
    // desktop's device list gave it), or null.
    GstDevice *take(const std::string &id) const;
};

// Every device of a class ("Audio/Source", "Audio/Sink", "Video/Source"): the
// devices of the provider of the highest rank first (of equal ranks, by the
// providers' names), each provider's in the order it gives them. A provider
// that cannot start now (a sound server that does not answer) lists nothing;
// one that another started provider hides (the sound cards a sound server
// plays through) is not started and lists nothing. The id of a device is
// "<device type>/<key>": the key is the sound server's own name of the device
// where it has one (PulseAudio's "internal-name"), else its "device.path"
// property (device nodes), else its display name; a later device with an id
// already listed gets "#2", "#3"...
void listDevices(const char *deviceClass, DeviceList &list);

} // namespace ilive
