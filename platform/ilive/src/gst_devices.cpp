#include "gst_devices.h"

#include <core_kit/media_device.h>

#include <cstring>
#include <map>

namespace ilive {

namespace {

std::string internalName(GstDevice *device)
{
    if (!g_object_class_find_property(G_OBJECT_GET_CLASS(device), "internal-name"))
        return {};
    gchar *internal = nullptr;
    g_object_get(device, "internal-name", &internal, nullptr);
    std::string name = internal ? internal : "";
    g_free(internal);
    return name;
}

std::string deviceKey(GstDevice *device)
{
    std::string key = internalName(device);
    if (!key.empty())
        return key;
    if (GstStructure *properties = gst_device_get_properties(device)) {
        if (const gchar *path = gst_structure_get_string(properties, "device.path"))
            key = path;
        gst_structure_free(properties);
    }
    if (key.empty()) {
        gchar *name = gst_device_get_display_name(device);
        key = name ? name : "";
        g_free(name);
    }
    return key;
}

} // namespace

DeviceList::~DeviceList()
{
    for (ListedDevice &entry : entries)
        gst_object_unref(entry.device);
}

GstDevice *DeviceList::take(const std::string &id) const
{
    for (const ListedDevice &entry : entries)
        if (entry.id == id)
            return GST_DEVICE(gst_object_ref(entry.device));
    for (const ListedDevice &entry : entries)
        if (!entry.desktopId.empty() && entry.desktopId == id)
            return GST_DEVICE(gst_object_ref(entry.device));
    return nullptr;
}

namespace {

// The desktop's device list sees the sound server's microphones and speakers
// under the server's own names; cameras and other audio systems it names
// otherwise.
std::string desktopId(const char *deviceClass, GstDevice *device)
{
    if (std::strcmp(G_OBJECT_TYPE_NAME(device), "GstPulseDevice") != 0)
        return {};
    const bool source = std::strcmp(deviceClass, "Audio/Source") == 0;
    if (!source && std::strcmp(deviceClass, "Audio/Sink") != 0)
        return {};
    const std::string name = internalName(device);
    if (name.empty())
        return {};
    return MediaDevice::soundServerDeviceId(source ? 1 : 0, QString::fromStdString(name)).toStdString();
}

} // namespace

void listDevices(const char *deviceClass, DeviceList &list)
{
    GstDeviceMonitor *monitor = gst_device_monitor_new();
    gst_device_monitor_add_filter(monitor, deviceClass, nullptr);
    GList *devices = gst_device_monitor_get_devices(monitor);
    std::map<std::string, int> seen;
    for (GList *item = devices; item; item = item->next) {
        GstDevice *device = GST_DEVICE(item->data);
        std::string id = std::string(G_OBJECT_TYPE_NAME(device)) + "/" + deviceKey(device);
        const int count = ++seen[id];
        if (count > 1)
            id += "#" + std::to_string(count);
        gchar *name = gst_device_get_display_name(device);
        list.entries.push_back(
            ListedDevice{id, name ? name : "", GST_DEVICE(gst_object_ref(device)), desktopId(deviceClass, device)});
        g_free(name);
    }
    g_list_free_full(devices, gst_object_unref);
    gst_object_unref(monitor);
}

} // namespace ilive
