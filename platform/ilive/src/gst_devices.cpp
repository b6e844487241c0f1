#include "gst_devices.h"

#include <map>

namespace ilive {

namespace {

std::string deviceKey(GstDevice *device)
{
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(device), "internal-name")) {
        gchar *internal = nullptr;
        g_object_get(device, "internal-name", &internal, nullptr);
        std::string key = internal ? internal : "";
        g_free(internal);
        if (!key.empty())
            return key;
    }
    std::string key;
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
    return nullptr;
}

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
        list.entries.push_back(ListedDevice{id, name ? name : "", GST_DEVICE(gst_object_ref(device))});
        g_free(name);
    }
    g_list_free_full(devices, gst_object_unref);
    gst_object_unref(monitor);
}

} // namespace ilive
