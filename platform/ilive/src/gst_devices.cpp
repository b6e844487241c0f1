#include "gst_devices.h"

#include <core_kit/media_device.h>

#include <cstring>
#include <map>
#include <set>
#include <vector>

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

// The providers that list devices of the class, highest rank first (by name
// among equal ranks). Each holds one reference.
std::vector<GstDeviceProvider *> providersOf(const char *deviceClass)
{
    std::vector<GstDeviceProvider *> providers;
    GList *factories = gst_device_provider_factory_list_get_device_providers(GST_RANK_MARGINAL);
    for (GList *item = factories; item; item = item->next) {
        auto *factory = GST_DEVICE_PROVIDER_FACTORY(item->data);
        if (!gst_device_provider_factory_has_classes(factory, deviceClass))
            continue;
        if (GstDeviceProvider *provider = gst_device_provider_factory_get(factory))
            providers.push_back(provider);
    }
    gst_plugin_feature_list_free(factories);
    return providers;
}

std::string factoryName(GstDeviceProvider *provider)
{
    GstDeviceProviderFactory *factory = gst_device_provider_get_factory(provider);
    return factory ? GST_OBJECT_NAME(factory) : "";
}

void addHiddenBy(GstDeviceProvider *provider, std::set<std::string> &hidden)
{
    gchar **names = gst_device_provider_get_hidden_providers(provider);
    for (gchar **name = names; name && *name; ++name)
        hidden.insert(*name);
    g_strfreev(names);
}

// Each provider, highest rank first, is started, asked for what it found and
// stopped again, in place of the monitor's one-off probe: PulseAudio's probe
// keeps its main loop and context (a pipe pair and a shared-memory file) when
// no sound server answers, on every listing, whereas a start that fails
// releases them. A provider that cannot start has no devices to give now. As
// in the device monitor, a provider that one started before it hides is not
// started at all (a sound server hides the sound cards it plays through, whose
// hardware it holds); the devices of one that a provider started after it
// hides are left out.
GList *devicesOf(const char *deviceClass)
{
    std::vector<GstDeviceProvider *> providers = providersOf(deviceClass);
    std::vector<GstDeviceProvider *> started;
    std::set<std::string> hidden;
    for (GstDeviceProvider *provider : providers) {
        if (hidden.count(factoryName(provider)) || !gst_device_provider_start(provider))
            continue;
        started.push_back(provider);
        addHiddenBy(provider, hidden);
    }
    GList *devices = nullptr;
    for (GstDeviceProvider *provider : started)
        if (!hidden.count(factoryName(provider)))
            devices = g_list_concat(devices, gst_device_provider_get_devices(provider));
    for (GstDeviceProvider *provider : started)
        gst_device_provider_stop(provider);
    for (GstDeviceProvider *provider : providers)
        gst_object_unref(provider);
    return devices;
}

} // namespace

void listDevices(const char *deviceClass, DeviceList &list)
{
    GList *devices = devicesOf(deviceClass);
    std::map<std::string, int> seen;
    for (GList *item = devices; item; item = item->next) {
        GstDevice *device = GST_DEVICE(item->data);
        if (!gst_device_has_classes(device, deviceClass))
            continue;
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
}

} // namespace ilive
